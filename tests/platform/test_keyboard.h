#pragma once
// The keyboard of the tests: a script of keystrokes handed out as the program waits for them.
// A program that waits for more keys than the script holds fails the test instead of hanging.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/keyboard_buffer.h"

namespace kova::test {

// Key codes as an enhanced keyboard gives them: scan code high, character low.
namespace keys {
constexpr uint16_t enter = 0x1C0D;
constexpr uint16_t keypad_enter = 0xE00D;
constexpr uint16_t esc = 0x011B;
constexpr uint16_t ctrl_c = 0x2E03;
constexpr uint16_t upper_a = 0x1E41;
constexpr uint16_t lower_a = 0x1E61;
constexpr uint16_t upper_b = 0x3042;
constexpr uint16_t lower_b = 0x3062;
constexpr uint16_t lower_x = 0x2D78;
constexpr uint16_t space = 0x3920;
constexpr uint16_t f1 = 0x3B00;
constexpr uint16_t f5 = 0x3F00;
constexpr uint16_t f9 = 0x4300;
constexpr uint16_t f11 = 0x8500;  // only the enhanced services report it
// The separate cursor block (E0h as character); the numeric keypad gives the same with 00h.
constexpr uint16_t up = 0x48E0;
constexpr uint16_t down = 0x50E0;
constexpr uint16_t page_up = 0x49E0;
constexpr uint16_t page_down = 0x51E0;
constexpr uint16_t keypad_up = 0x4800;
constexpr uint16_t keypad_down = 0x5000;
constexpr uint16_t keypad_page_up = 0x4900;
constexpr uint16_t keypad_page_down = 0x5100;
}  // namespace keys

// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted {};

class ScriptedKeyboard : public KeyboardBuffer {
  public:
    // Status byte 10h: an enhanced keyboard is installed.
    ScriptedKeyboard();

    // Keystrokes (enhanced key codes) that arrive one at a time as the program waits for them,
    // after those already scripted. A key that has not arrived is not waiting: key_waiting
    // yields 0 until the program reads.
    void script(std::vector<uint16_t> keys);
    // One scripted key with an action that runs right before the key arrives (to change a
    // diskette, set abort_requested, ...).
    void script(uint16_t key, std::function<void()> before);

    // Keystrokes typed ahead: in the buffer at once, waiting before the program looks.
    void type_ahead(std::vector<uint16_t> keys);

    // How many scripted keys have not arrived yet.
    std::size_t keys_left() const { return script_.size() - next_; }
    // How many keystrokes the program has taken out of the buffer.
    std::size_t keys_read() const { return keys_read_; }

    uint16_t read_keystroke(bool enhanced) override;

  protected:
    void wait_for_keystroke() override;
    void poll_keystrokes() override {}

  private:
    struct ScriptedKey {
        uint16_t code;
        std::function<void()> before;
    };
    std::vector<ScriptedKey> script_;
    std::size_t next_ = 0;
    std::size_t keys_read_ = 0;
};

}  // namespace kova::test
