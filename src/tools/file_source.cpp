#include "tools/file_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/file_access.h"
#include "tools/interruption.h"

namespace kova::tool {
namespace {

// A piece that stays in a core's own cache while it is decoded and summed; twice the largest
// piece an archive reader takes at once, so that what is left of a piece can be moved to the
// front and the next one read behind it.
constexpr std::size_t piece_bytes = std::size_t{128} << 10;

}  // namespace

FileSource::~FileSource() {
    close_input(path_, fd_);
}

Status FileSource::open(const std::string& path) {
    path_ = path;
    struct stat info;
    Status status = open_input(path, fd_, info);
    positioned_ = path != standard_stream;
    if (buffer_.size() < piece_bytes) {
        buffer_.resize(piece_bytes);
    }
    return status;
}

void FileSource::read_ahead(std::size_t count) {
    // What is left of the last piece goes to the front, so that the next is read whole.
    std::copy(buffer_.begin() + start_, buffer_.begin() + end_, buffer_.begin());
    end_ -= start_;
    start_ = 0;
    if (buffer_.size() < count) {
        buffer_.resize(count);
    }
    while (end_ - start_ < count && !ended_) {
        if (!positioned_ && read_ > largest_archive_input) {
            status_ = Status::failure(exit_refused, path_ + ": more than " +
                                                        std::to_string(largest_archive_input) +
                                                        " bytes, more than any archive file holds");
            ended_ = true;
            break;
        }
        uint8_t* into = buffer_.data() + end_;
        const std::size_t room = buffer_.size() - end_;
        const ssize_t got = positioned_ ? ::pread(fd_, into, room, static_cast<off_t>(read_))
                                        : ::read(fd_, into, room);
        if (interrupted()) {
            status_ = interruption_status();
            ended_ = true;
        } else if (got < 0 && errno != EINTR) {
            status_ = errno_failure(path_, "cannot read");
            ended_ = true;
        } else if (got == 0) {
            ended_ = true;
        } else if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            read_ += static_cast<std::size_t>(got);
        }
    }
}

std::span<const uint8_t> FileSource::take(std::size_t count) {
    if (end_ - start_ < count) {
        read_ahead(count);
    }
    const std::span<const uint8_t> bytes(buffer_.data() + start_, std::min(count, end_ - start_));
    start_ += bytes.size();
    return bytes;
}

std::span<const uint8_t> FileSource::peek(std::size_t count) {
    return {buffer_.data() + start_, std::min(count, end_ - start_)};
}

bool FileSource::at_end() {
    if (start_ == end_) {
        read_ahead(1);
    }
    return start_ == end_;
}

}  // namespace kova::tool
