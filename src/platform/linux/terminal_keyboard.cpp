#include "platform/linux/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/linux/key_codes.h"
#include "platform/linux/signal_wakeup.h"

namespace kova::linux_provider {
namespace {

constexpr uint8_t enhanced_keyboard = 0x10;
// A terminal sends a key's whole sequence in one write: after ESC, the rest comes at once or
// not at all, and a lone Esc must still answer without a delay anyone notices.
constexpr int sequence_wait_ms = 25;

}  // namespace

TerminalKeyboard::TerminalKeyboard(TerminalScreen& screen, const BreakVectors& vectors, bool utf8,
                                   std::function<void()> before_waiting)
    : KeyboardBuffer(enhanced_keyboard),
      screen_(screen),
      vectors_(vectors),
      before_waiting_(std::move(before_waiting)),
      reader_(utf8) {
    signal_wakeup_fd();  // made before any handler can want it
}

void TerminalKeyboard::wait_for_keystroke() {
    before_waiting_();
    for (;;) {
        if (input_over()) {
            push(bios_esc);
            return;
        }
        screen_.bring_up_to_date();
        if (take_keys() > 0) {
            return;
        }
        if (input_over()) {
            continue;
        }
        // Until the terminal sends something or a signal comes, however long that is: every
        // handled signal writes to the wake-up pipe, also one that came just before the wait.
        pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_wakeup_fd(), POLLIN, 0}};
        poll(watched, 2, -1);
        clear_wakeups();
    }
}

void TerminalKeyboard::poll_keystrokes() {
    if (input_over()) {
        return;  // nothing waits, and the next read answers Esc
    }
    screen_.bring_up_to_date();
    take_keys();
}

int TerminalKeyboard::take_keys() {
    int pushed = 0;
    if (BreakVectors::take_interrupt_signal()) {
        push(bios_ctrl_c);  // the signal's handler has made the break already
        ++pushed;
    }
    std::vector<uint16_t> keys;
    read_input(keys);
    for (uint16_t key : keys) {
        bool ctrl_c = key == bios_ctrl_c;
        if (ctrl_c) {
            vectors_.keyboard_break();
        }
        // Nothing is answered on a screen the user cannot see; Ctrl-C still breaks.
        if (screen_.too_small() && !ctrl_c) {
            continue;
        }
        push(key);
        ++pushed;
    }
    return pushed;
}

void TerminalKeyboard::read_input(std::vector<uint16_t>& keys) {
    while (!input_ended_) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        int ready = poll(&input, 1, reader_.waiting() ? sequence_wait_ms : 0);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            input_ended_ = true;
            return;
        }
        if (ready == 0) {
            reader_.time_out(keys);  // nothing more came: what has begun stands for itself
            return;
        }
        if ((input.revents & POLLIN) == 0) {
            input_ended_ = true;  // hung up or closed, nothing left to read
            return;
        }
        uint8_t bytes[256];
        ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                reader_.take(bytes[i], keys);
            }
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            input_ended_ = true;  // the end of the input, or a terminal that hung up (EIO)
        }
    }
}

bool TerminalKeyboard::input_over() const {
    return input_ended_ || BreakVectors::termination_signalled();
}

}  // namespace kova::linux_provider
