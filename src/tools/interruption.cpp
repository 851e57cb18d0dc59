#include "tools/interruption.h"

#include <signal.h>

#include <csignal>
#include <string>

namespace kova::tool {
namespace {

// The only state the handler writes: the signal that arrived, 0 before any did.
volatile std::sig_atomic_t noted_signal = 0;

constexpr int caught_signals[] = {SIGINT, SIGTERM, SIGHUP};

void on_signal(int signal) {
    noted_signal = signal;
}

}  // namespace

void catch_interruptions() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns with EINTR
    for (int signal : caught_signals) {
        // A signal ignored by whoever started the program (nohup, a background job) stays
        // ignored.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
}

void note_interruption(int signal) {
    noted_signal = signal;
}

void clear_interruption() {
    noted_signal = 0;
}

bool interrupted() {
    return noted_signal != 0;
}

Status interruption_status() {
    const int signal = noted_signal;
    const char* name = signal == SIGINT    ? "SIGINT"
                       : signal == SIGTERM ? "SIGTERM"
                       : signal == SIGHUP  ? "SIGHUP"
                                           : "a signal";
    return Status::failure(exit_interrupted, std::string("interrupted by ") + name);
}

void end_by_noted_signal() {
    const int signal = noted_signal;
    if (signal == 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

}  // namespace kova::tool
