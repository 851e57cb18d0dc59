#include "platform/linux/break_vectors.h"

#include <atomic>
#include <cerrno>

#include "platform/linux/signal_wakeup.h"

namespace kova::linux_provider {
namespace {

constexpr int break_signals[3] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler reaches nothing but statics: the handler of INT 23h, whether SIGTERM or
// SIGHUP came (its number) and whether a SIGINT came that the keyboard has not yet taken. Only
// this file's one BreakVectors writes them outside the handler.
std::atomic<InterruptHandler> ctrl_c_handler{nullptr};
volatile std::sig_atomic_t termination_seen = 0;
std::atomic<bool> interrupt_untaken{false};

static_assert(std::atomic<bool>::is_always_lock_free);

static_assert(std::atomic<InterruptHandler>::is_always_lock_free);

void on_break_signal(int signal_number) {
    int saved_errno = errno;
    if (signal_number != SIGINT) {
        termination_seen = signal_number;
    } else {
        interrupt_untaken.store(true);
    }
    if (InterruptHandler handler = ctrl_c_handler.load()) {
        handler();
    }
    wake_from_signal();
    errno = saved_errno;
}

}  // namespace

BreakVectors::BreakVectors() {
    termination_seen = 0;
    interrupt_untaken.store(false);
}

BreakVectors::~BreakVectors() {
    set(0x23, nullptr);
}

InterruptHandler BreakVectors::get(uint8_t number) const {
    switch (number) {
        case 0x1B:
            return ctrl_break_;
        case 0x23:
            return ctrl_c_handler.load();
        case 0x24:
            return critical_error_;
        default:
            return nullptr;
    }
}

void BreakVectors::set(uint8_t number, InterruptHandler handler) {
    switch (number) {
        case 0x1B:
            ctrl_break_ = handler;
            return;
        case 0x24:
            critical_error_ = handler;
            return;
        case 0x23:
            break;
        default:
            return;
    }
    ctrl_c_handler.store(handler);
    if (handler != nullptr && !signals_taken_) {
        struct sigaction action {};
        action.sa_handler = on_break_signal;
        sigemptyset(&action.sa_mask);
        // Restarted system calls keep file reads whole; the keyboard's wait wakes through the
        // pipe the handler writes to.
        action.sa_flags = SA_RESTART;
        for (int i = 0; i < 3; ++i) {
            sigaction(break_signals[i], &action, &kept_[i]);
        }
        signals_taken_ = true;
    } else if (handler == nullptr && signals_taken_) {
        for (int i = 0; i < 3; ++i) {
            sigaction(break_signals[i], &kept_[i], nullptr);
        }
        signals_taken_ = false;
    }
}

void BreakVectors::keyboard_break() const {
    if (ctrl_break_ != nullptr) {
        ctrl_break_();
    }
}

bool BreakVectors::termination_signalled() {
    return termination_seen != 0;
}

int BreakVectors::termination_signal() {
    return termination_seen;
}

bool BreakVectors::take_interrupt_signal() {
    return interrupt_untaken.exchange(false);
}

}  // namespace kova::linux_provider
