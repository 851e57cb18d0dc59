#include "platform/linux/whole_io.h"

#include <unistd.h>

#include <cerrno>

namespace kova::linux_provider {

namespace {

// Calls `step`(bytes done so far) until every byte is moved; `step` returns what one system call
// returns.
template <typename Step>
bool repeat_until_done(std::size_t total, Step step) {
    std::size_t done = 0;
    while (done < total) {
        ssize_t moved = step(done);
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

}  // namespace

bool pread_whole(int fd, std::span<uint8_t> buffer, off_t offset) {
    return repeat_until_done(buffer.size(), [&](std::size_t done) {
        return pread(fd, buffer.data() + done, buffer.size() - done,
                     offset + static_cast<off_t>(done));
    });
}

bool pwrite_whole(int fd, std::span<const uint8_t> data, off_t offset) {
    return repeat_until_done(data.size(), [&](std::size_t done) {
        return pwrite(fd, data.data() + done, data.size() - done,
                      offset + static_cast<off_t>(done));
    });
}

bool write_whole(int fd, std::span<const uint8_t> data) {
    return repeat_until_done(data.size(), [&](std::size_t done) {
        return ::write(fd, data.data() + done, data.size() - done);
    });
}

bool write_whole(int fd, std::string_view text) {
    return write_whole(fd, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace kova::linux_provider
