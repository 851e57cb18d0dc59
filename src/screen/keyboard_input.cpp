#include "screen/keyboard_input.h"

#include "run/kova.h"

namespace kova {
namespace {

constexpr uint8_t enhanced_keyboard_bit = 0x10;

}  // namespace

void init_keyboard(Kova& kova) {
    kova.ui.enhanced_keyboard =
        (kova.platform.keyboard.status_flags() & enhanced_keyboard_bit) != 0;
}

KeyCode read_key(Kova& kova) {
    return kova.platform.keyboard.read_keystroke(kova.ui.enhanced_keyboard);
}

int key_waiting(Kova& kova) {
    return kova.platform.keyboard.keystroke_waiting(kova.ui.enhanced_keyboard) ? 1 : 0;
}

}  // namespace kova
