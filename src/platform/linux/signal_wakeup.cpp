#include "platform/linux/signal_wakeup.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace kova::linux_provider {
namespace {

// The handlers reach the pipe's write end only through this, set once the pipe is whole.
std::atomic<int> write_end{-1};
int read_end = -1;

static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

int signal_wakeup_fd() {
    if (read_end < 0) {
        int ends[2];
        // Both ends non-blocking: a full pipe already wakes the wait, and emptying it never
        // waits.
        if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
            return -1;
        }
        read_end = ends[0];
        write_end.store(ends[1]);
    }
    return read_end;
}

void wake_from_signal() {
    int saved_errno = errno;
    if (int fd = write_end.load(); fd >= 0) {
        char byte = 0;
        ssize_t ignored = write(fd, &byte, 1);
        (void)ignored;
    }
    errno = saved_errno;
}

void clear_wakeups() {
    if (read_end < 0) {
        return;
    }
    char bytes[64];
    while (read(read_end, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace kova::linux_provider
