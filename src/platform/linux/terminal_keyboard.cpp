#include "platform/linux/terminal_keyboard.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <utility>

#include "platform/linux/key_codes.h"

namespace kova::linux_provider {
namespace {

constexpr uint8_t enhanced_keyboard = 0x10;
// The wait wakes this often to see whether a signal has ended the run.
constexpr int wait_slice_ms = 200;
// Readable input that yields no key this many times in a row is the end of the input.
constexpr int empty_reads_at_end = 3;
// A terminal sends a key's whole sequence in one write: after ESC, the rest comes at once or
// not at all, and a lone Esc must still answer without a delay anyone notices.
constexpr int sequence_wait_ms = 25;

}  // namespace

TerminalKeyboard::TerminalKeyboard(TerminalScreen& screen, const BreakVectors& vectors,
                                   std::function<void()> before_waiting)
    : KeyboardBuffer(enhanced_keyboard),
      screen_(screen),
      vectors_(vectors),
      before_waiting_(std::move(before_waiting)) {}

void TerminalKeyboard::wait_for_keystroke() {
    if (before_waiting_) {
        before_waiting_();
    }
    for (;;) {
        if (input_over()) {
            push(bios_esc);
            return;
        }
        screen_.bring_up_to_date();
        pollfd input{STDIN_FILENO, POLLIN, 0};
        int ready = poll(&input, 1, wait_slice_ms);
        bool readable = ready > 0 && (input.revents & POLLIN) != 0;
        if (ready > 0 && !readable) {
            input_ended_ = true;  // hung up or closed
            continue;
        }
        if (take_keys(readable) > 0) {
            return;
        }
    }
}

void TerminalKeyboard::poll_keystrokes() {
    if (input_over()) {
        return;  // nothing waits, and the next read answers Esc
    }
    screen_.bring_up_to_date();
    take_keys(false);
}

int TerminalKeyboard::take_keys(bool input_readable) {
    std::vector<uint16_t> keys;
    if (read_characters(keys)) {
        empty_reads_ = 0;
    } else if (input_readable && ++empty_reads_ >= empty_reads_at_end) {
        input_ended_ = true;
    }
    int pushed = 0;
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

bool TerminalKeyboard::read_characters(std::vector<uint16_t>& keys) {
    bool any = false;
    for (;;) {
        wint_t character;
        int kind = get_wch(&character);
        if (kind == ERR) {
            if (!reader_.waiting()) {
                return any;
            }
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, sequence_wait_ms) <= 0 || (input.revents & POLLIN) == 0) {
                reader_.time_out(keys);
                return any;
            }
            continue;
        }
        any = true;
        if (kind == KEY_CODE_YES) {
            if (character == KEY_RESIZE) {
                screen_.bring_up_to_date();
            }
            continue;
        }
        reader_.take(static_cast<char32_t>(character), keys);
    }
}

bool TerminalKeyboard::input_over() const {
    return input_ended_ || BreakVectors::termination_signalled();
}

}  // namespace kova::linux_provider
