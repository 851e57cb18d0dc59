#include "platform/linux/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/linux/blank_image.h"
#include "platform/linux/whole_io.h"

namespace kova::linux_provider {

std::string why_no_image(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? "there is no file " + path
                               : path + " cannot be read: " + std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return path + " is not a regular file";
    }
    if (!geometry_for_image_size(static_cast<uint64_t>(info.st_size))) {
        return path + " is not a diskette image: " + std::to_string(info.st_size) +
               " bytes is the size of no format";
    }
    return path + " cannot be opened";
}

ImageFile::ImageFile(std::string path, std::chrono::milliseconds track_delay, Links links)
    : path_(std::move(path)), track_delay_(track_delay), links_(links) {}

ImageFile::~ImageFile() {
    close();
}

void ImageFile::close() {
    if (fd_ >= 0) {
        sync();
        ::close(fd_);
        fd_ = -1;
    }
    geometry_.reset();
}

void ImageFile::load() {
    close();
    read_only_ = false;
    int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links_ == Links::refused ? O_NOFOLLOW : 0);
    fd_ = open(path_.c_str(), O_RDWR | flags);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd_ = open(path_.c_str(), O_RDONLY | flags);
        read_only_ = true;
    }
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        close();
        return;
    }
    read_only_ = read_only_ || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    geometry_ = geometry_for_image_size(static_cast<uint64_t>(info.st_size));
}

bool ImageFile::read(uint32_t first, std::span<uint8_t> buffer) {
    if (!geometry_) {
        return false;
    }
    wait_for_tracks(first, buffer.size());
    return pread_whole(fd_, buffer, off_t{first} * 512);
}

bool ImageFile::write(uint32_t first, std::span<const uint8_t> data) {
    if (!geometry_ || read_only_) {
        write_error_ = read_only_ ? "the file is write-protected" : "the file is gone";
        return false;
    }
    wait_for_tracks(first, data.size());
    dirty_ = true;
    errno = 0;
    if (!pwrite_whole(fd_, data, off_t{first} * 512)) {
        write_error_ = errno != 0 ? std::strerror(errno) : "the file could not take the data";
        return false;
    }
    return true;
}

bool ImageFile::sync() {
    if (!dirty_) {
        return true;
    }
    // A failed sync leaves the writes unconfirmed: the next sync must not report them as done.
    if (fd_ < 0 || fsync(fd_) != 0) {
        write_error_ = fd_ < 0 ? "the file is gone" : std::strerror(errno);
        return false;
    }
    dirty_ = false;
    return true;
}

bool ImageFile::holds_no_files() const {
    if (!geometry_) {
        return false;
    }
    return linux_provider::holds_no_files(
        [this](uint64_t offset, std::span<uint8_t> buffer) {
            return pread_whole(fd_, buffer, static_cast<off_t>(offset));
        },
        uint64_t{geometry_->total_sectors()} * 512);
}

std::optional<FileIdentity> ImageFile::identity() const {
    struct stat info {};
    if (!geometry_ || fstat(fd_, &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

bool ImageFile::single_link() const {
    struct stat info {};
    return geometry_ && fstat(fd_, &info) == 0 && info.st_nlink == 1;
}

void ImageFile::wait_for_tracks(uint32_t first, std::size_t bytes) const {
    if (track_delay_.count() == 0 || bytes == 0) {
        return;
    }
    uint32_t sectors_per_track = geometry_->sectors_per_track;
    uint32_t last = first + static_cast<uint32_t>((bytes - 1) / 512);
    std::this_thread::sleep_for(track_delay_ *
                                (last / sectors_per_track - first / sectors_per_track + 1));
}

}  // namespace kova::linux_provider
