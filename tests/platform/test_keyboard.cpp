#include "test_keyboard.h"

#include <gtest/gtest.h>

namespace kova::test {

ScriptedKeyboard::ScriptedKeyboard() : KeyboardBuffer(0x10) {}

void ScriptedKeyboard::script(std::vector<uint16_t> keys) {
    script_.insert(script_.end(), keys.begin(), keys.end());
}

void ScriptedKeyboard::wait_for_keystroke() {
    if (next_ >= script_.size()) {
        ADD_FAILURE() << "the program waits for a key after the script's " << script_.size()
                      << " keys";
        throw ScriptExhausted{};
    }
    push(script_[next_++]);
}

}  // namespace kova::test
