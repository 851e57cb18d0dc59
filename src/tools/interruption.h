#pragma once
// Ctrl-C, SIGTERM and SIGHUP while kovatool works: the signal is only noted, every loop that
// reads, writes or waits asks for it, and the command unwinds through its clean-up (temporary
// files removed, files already placed taken back, the progress bar cleared) before the program
// ends by the same signal.

#include "tools/tool_status.h"

namespace kova::tool {

// Catches SIGINT, SIGTERM and SIGHUP without restarting system calls, so that a blocked read or
// write returns and the loop around it sees the signal. One that the program was started with
// ignored (nohup, a background job) stays ignored.
void catch_interruptions();

// Notes `signal` as the handler does (tests use it to interrupt a command at a chosen point).
void note_interruption(int signal);

// Forgets a noted signal (for tests that run many commands in one process).
void clear_interruption();

// Whether a signal was noted.
bool interrupted();

// The status of a command stopped by the noted signal: "interrupted by SIGINT".
Status interruption_status();

// When a signal was noted: gives it its default action back and raises it again, so that the
// program ends as the signal would have ended it. Returns only when none was noted.
void end_by_noted_signal();

}  // namespace kova::tool
