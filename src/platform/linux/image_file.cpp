#include "platform/linux/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/linux/whole_io.h"

namespace kova::linux_provider {

ImageFile::ImageFile(std::string path, std::chrono::milliseconds track_delay)
    : path_(std::move(path)), track_delay_(track_delay) {}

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
    fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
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
        return false;
    }
    wait_for_tracks(first, data.size());
    dirty_ = true;
    return pwrite_whole(fd_, data, off_t{first} * 512);
}

bool ImageFile::sync() {
    if (!dirty_) {
        return true;
    }
    // A failed sync leaves the writes unconfirmed: the next sync must not report them as done.
    if (fd_ < 0 || fsync(fd_) != 0) {
        return false;
    }
    dirty_ = false;
    return true;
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
