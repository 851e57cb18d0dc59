#pragma once
// The keyboard of the tests: a script of keystrokes handed out as the program waits for them.
// A program that waits for more keys than the script holds fails the test instead of hanging.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/keyboard_buffer.h"

namespace kova::test {

// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted {};

class ScriptedKeyboard : public KeyboardBuffer {
  public:
    ScriptedKeyboard();

    // Keystrokes (enhanced key codes) that arrive one at a time as the program waits for them.
    void script(std::vector<uint16_t> keys);

  protected:
    void wait_for_keystroke() override;
    void poll_keystrokes() override {}

  private:
    std::vector<uint16_t> script_;
    std::size_t next_ = 0;
};

}  // namespace kova::test
