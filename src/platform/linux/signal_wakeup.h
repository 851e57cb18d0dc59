#pragma once
// A wake-up for the keyboard's wait: every signal the program handles writes a byte into a pipe
// whose other end the wait watches beside the terminal, so that the wait ends at once, however
// close to its start the signal came, and no wait has to look again every little while.

namespace kova::linux_provider {

// The end of the pipe to watch for reading, made on the first call (before any handler can
// write to it); -1 when no pipe could be made.
int signal_wakeup_fd();

// From a signal handler: wakes the wait. Async-signal-safe; nothing before the pipe is made.
void wake_from_signal();

// Empties the pipe once the wait has woken.
void clear_wakeups();

}  // namespace kova::linux_provider
