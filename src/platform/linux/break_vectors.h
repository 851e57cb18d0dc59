#pragma once
// The break and critical-error vectors (INT 1Bh, 23h, 24h) on Linux. A handler in INT 23h is
// called for SIGINT, SIGTERM and SIGHUP sent to the process, which also wake the keyboard's wait
// (signal_wakeup.h); the handler in INT 1Bh for Ctrl-C typed at the keyboard. Putting the original
// vectors back gives back the signals' original dispositions. One instance for the process: the
// signals are the process's.

#include <csignal>
#include <cstdint>

#include "platform/dos.h"

namespace kova::linux_provider {

class BreakVectors {
  public:
    // Every vector with the system's own handling, no termination seen; the destructor gives
    // INT 23h's signals back their original dispositions.
    BreakVectors();
    ~BreakVectors();
    BreakVectors(const BreakVectors&) = delete;
    BreakVectors& operator=(const BreakVectors&) = delete;

    // The handler in `number` (1Bh, 23h or 24h); nullptr is the system's own handling, what every
    // vector holds at start. Any other number: nullptr.
    InterruptHandler get(uint8_t number) const;
    // Puts `handler` into `number`; other numbers are ignored.
    void set(uint8_t number, InterruptHandler handler);

    // Ctrl-C typed at the keyboard: the break key, as Ctrl-Break is on the PC.
    void keyboard_break() const;

    // True once SIGTERM or SIGHUP has reached a handler installed here, since this object was
    // made: the run is to end, so every key read answers Esc.
    static bool termination_signalled();
    // That signal's number; 0 when none came.
    static int termination_signal();
    // True once for each SIGINT that reached a handler installed here since the last call: the
    // break it made waits in the keyboard buffer as Ctrl-C, as a typed one does.
    static bool take_interrupt_signal();

  private:
    InterruptHandler ctrl_break_ = nullptr;
    InterruptHandler critical_error_ = nullptr;
    bool signals_taken_ = false;
    struct sigaction kept_[3];  // SIGINT, SIGTERM, SIGHUP as found when they were taken
};

}  // namespace kova::linux_provider
