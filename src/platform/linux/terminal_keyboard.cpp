#include "platform/linux/terminal_keyboard.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include "platform/linux/key_codes.h"

namespace kova::linux_provider {
namespace {

constexpr uint8_t enhanced_keyboard = 0x10;
// The wait wakes this often to see whether a signal has ended the run.
constexpr int wait_slice_ms = 200;
// Readable input that yields no key this many times in a row is the end of the input.
constexpr int empty_reads_at_end = 3;

}  // namespace

TerminalKeyboard::TerminalKeyboard(TerminalScreen& screen, const BreakVectors& vectors)
    : KeyboardBuffer(enhanced_keyboard), screen_(screen), vectors_(vectors) {}

void TerminalKeyboard::wait_for_keystroke() {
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
    int pushed = 0;
    bool any = false;
    wint_t key;
    int kind;
    while ((kind = get_wch(&key)) != ERR) {
        any = true;
        bool function_key = kind == KEY_CODE_YES;
        if (function_key && key == KEY_RESIZE) {
            screen_.bring_up_to_date();
            continue;
        }
        if (!function_key && key == 0x03) {
            vectors_.keyboard_break();
        }
        if (std::optional<uint16_t> code = bios_key_code(function_key, key)) {
            push(*code);
            ++pushed;
        }
    }
    if (any) {
        empty_reads_ = 0;
    } else if (input_readable && ++empty_reads_ >= empty_reads_at_end) {
        input_ended_ = true;
    }
    return pushed;
}

bool TerminalKeyboard::input_over() const {
    return input_ended_ || BreakVectors::termination_signalled();
}

}  // namespace kova::linux_provider
