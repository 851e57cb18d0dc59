#include "platform/keyboard_buffer.h"

namespace kova {
namespace {

constexpr uint8_t extended_prefix = 0xE0;

// The form in which the standard services hand out an enhanced keystroke, or 0 when only the
// enhanced services report that key.
uint16_t standard_form(uint16_t code) {
    uint8_t scan = code >> 8;
    uint8_t character = code & 0xFF;
    if (scan == extended_prefix) {
        // Keypad Enter and keypad slash: the main keys' scan codes.
        return static_cast<uint16_t>((character == 0x2F ? 0x35 : 0x1C) << 8 | character);
    }
    if (character == extended_prefix && scan != 0) {
        return static_cast<uint16_t>(scan << 8);  // the cursor block as the numeric keypad
    }
    if (character == 0 && scan >= 0x85) {
        return 0;  // F11, F12 and their shifted forms
    }
    return code;
}

}  // namespace

KeyboardBuffer::KeyboardBuffer(uint8_t status_flags) : status_flags_(status_flags) {}

void KeyboardBuffer::push(uint16_t enhanced_code) {
    keys_.push_back(enhanced_code);
}

uint16_t KeyboardBuffer::read_keystroke(bool enhanced) {
    for (;;) {
        while (keys_.empty()) {
            wait_for_keystroke();
        }
        uint16_t code = keys_.front();
        keys_.pop_front();
        if (enhanced) {
            return code;
        }
        if (uint16_t standard = standard_form(code)) {
            return standard;
        }
    }
}

bool KeyboardBuffer::keystroke_waiting(bool enhanced) {
    poll_keystrokes();
    if (!enhanced) {
        // Keys the standard services never report are dropped, as the BIOS does.
        while (!keys_.empty() && standard_form(keys_.front()) == 0) {
            keys_.pop_front();
        }
    }
    return !keys_.empty();
}

}  // namespace kova
