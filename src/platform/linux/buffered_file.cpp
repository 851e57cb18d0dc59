#include "platform/linux/buffered_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace kova::linux_provider {
namespace {

// A record stream's fields are a few bytes to a track long: one buffer holds several tracks.
constexpr std::size_t buffer_bytes = 32768;
// What is left of a read at least this long goes straight to the destination, not through the
// buffer: it would cost a copy more and save no system call.
constexpr std::size_t direct_bytes = 4096;

}  // namespace

BufferedFile::BufferedFile(int fd) : fd_(fd), buffer_(buffer_bytes) {}

int64_t BufferedFile::read_at(uint8_t* destination, std::size_t count, uint64_t offset,
                              std::size_t& before_error) const {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(fd_, destination + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            before_error = done;
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<int64_t>(done);
}

int BufferedFile::read(std::span<uint8_t> destination) {
    const std::size_t wanted =
        std::min<std::size_t>(destination.size(), std::numeric_limits<int>::max());
    std::size_t done = 0;
    if (position_ >= buffer_start_ && position_ - buffer_start_ < buffered_) {
        const std::size_t at = position_ - buffer_start_;
        done = std::min(wanted, buffered_ - at);
        std::memcpy(destination.data(), buffer_.data() + at, done);
        position_ += done;
    }
    const std::size_t left = wanted - done;
    if (left == 0) {
        return static_cast<int>(done);
    }
    std::size_t before_error = 0;
    if (left < direct_bytes) {
        const int64_t filled = read_at(buffer_.data(), buffer_.size(), position_, before_error);
        if (filled >= 0) {
            buffer_start_ = position_;
            buffered_ = static_cast<std::size_t>(filled);
            const std::size_t taken = std::min(left, buffered_);
            std::memcpy(destination.data() + done, buffer_.data(), taken);
            position_ += taken;
            return static_cast<int>(done + taken);
        }
        // The error may lie beyond the bytes asked for: they are read on their own.
        buffered_ = 0;
    }
    const int64_t got = read_at(destination.data() + done, left, position_, before_error);
    if (got < 0) {
        position_ += before_error;
        return -1;
    }
    position_ += static_cast<uint64_t>(got);
    return static_cast<int>(done + static_cast<std::size_t>(got));
}

std::optional<uint32_t> BufferedFile::seek(SeekOrigin origin, int32_t offset) {
    int64_t base = 0;
    if (origin == SeekOrigin::current) {
        base = static_cast<int64_t>(position_);
    } else if (origin == SeekOrigin::end) {
        struct stat info;
        if (fstat(fd_, &info) != 0) {
            return std::nullopt;
        }
        base = info.st_size;
    }
    const int64_t target = base + offset;
    if (target < 0) {
        return std::nullopt;
    }
    position_ = static_cast<uint64_t>(target);
    if (target > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(target);
}

}  // namespace kova::linux_provider
