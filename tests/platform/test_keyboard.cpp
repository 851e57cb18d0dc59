#include "tests/platform/test_keyboard.h"

#include <gtest/gtest.h>

#include <utility>

namespace kova::test {

ScriptedKeyboard::ScriptedKeyboard() : KeyboardBuffer(0x10) {}

void ScriptedKeyboard::script(std::vector<uint16_t> keys) {
    for (uint16_t key : keys) {
        script_.push_back({key, {}});
    }
}

void ScriptedKeyboard::script(uint16_t key, std::function<void()> before) {
    script_.push_back({key, std::move(before)});
}

void ScriptedKeyboard::type_ahead(std::vector<uint16_t> keys) {
    for (uint16_t key : keys) {
        push(key);
    }
}

uint16_t ScriptedKeyboard::read_keystroke(bool enhanced) {
    uint16_t code = KeyboardBuffer::read_keystroke(enhanced);
    ++keys_read_;
    return code;
}

void ScriptedKeyboard::wait_for_keystroke() {
    if (next_ >= script_.size()) {
        ADD_FAILURE() << "the program waits for a key after all " << script_.size()
                      << " scripted keys were read";
        throw ScriptExhausted{};
    }
    // Taken off the script before the action runs, so an action may script further keys.
    ScriptedKey key = std::move(script_[next_++]);
    if (key.before) {
        key.before();
    }
    push(key.code);
}

}  // namespace kova::test
