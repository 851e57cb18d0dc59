#include "screen/keyboard_input.h"

#include "screen/screen_kit.h"

namespace kova {
namespace {

constexpr uint8_t enhanced_keyboard_bit = 0x10;

}  // namespace

void init_keyboard(Screen& screen) {
    screen.enhanced_keyboard = (screen.keyboard.status_flags() & enhanced_keyboard_bit) != 0;
}

KeyCode read_key(Screen& screen) {
    return screen.keyboard.read_keystroke(screen.enhanced_keyboard);
}

int key_waiting(Screen& screen) {
    return screen.keyboard.keystroke_waiting(screen.enhanced_keyboard) ? 1 : 0;
}

}  // namespace kova
