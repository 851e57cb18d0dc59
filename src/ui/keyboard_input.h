#pragma once
// Keyboard input for every screen.

#include <cstdint>

#include "frame/kova.h"

namespace kova {

using KeyCode = uint16_t;  // scan code high, character low

constexpr uint8_t key_enter = 0x0D;
constexpr uint8_t key_esc = 0x1B;
constexpr uint8_t key_ctrl_c = 0x03;

inline uint8_t key_char(KeyCode key) {
    return key & 0xFF;
}
inline uint8_t key_scan(KeyCode key) {
    return key >> 8;
}

void init_keyboard(Kova& kova);
KeyCode read_key(Kova& kova);
int key_waiting(Kova& kova);

}  // namespace kova
