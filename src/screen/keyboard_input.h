#pragma once
// Keyboard input for every screen.

#include <cstdint>

namespace kova {

struct Screen;

using KeyCode = uint16_t;  // scan code high, character low

constexpr uint8_t key_enter = 0x0D;
constexpr uint8_t key_esc = 0x1B;
constexpr uint8_t key_ctrl_c = 0x03;

// The character of a key (00h or E0h for keys without one).
inline uint8_t key_char(KeyCode key) {
    return key & 0xFF;
}
// The scan code of a key.
inline uint8_t key_scan(KeyCode key) {
    return key >> 8;
}
// A key without a character (00h), or of the separate cursor block (E0h): its scan code
// tells which.
inline bool is_extended_key(KeyCode key) {
    return key_char(key) == 0x00 || key_char(key) == 0xE0;
}
// Esc or Ctrl-C, which cancel the screens that wait for a choice.
inline bool is_cancel_key(KeyCode key) {
    return key_char(key) == key_esc || key_char(key) == key_ctrl_c;
}

// Chooses the enhanced keyboard functions when the keyboard flags say an enhanced keyboard is
// there (bit 4), else the standard ones, for read_key and key_waiting.
void init_keyboard(Screen& screen);
// Waits for a key and takes it out of the keyboard buffer.
KeyCode read_key(Screen& screen);
// 1 when a key waits in the keyboard buffer (it stays there), 0 when none does.
int key_waiting(Screen& screen);

}  // namespace kova
