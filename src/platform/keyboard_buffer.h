#pragma once
// The BIOS keyboard buffer: keystrokes as the enhanced services give them (cursor-block keys
// with E0h), handed out by the standard services in their own form. Both providers fill it.

#include <cstdint>
#include <deque>

#include "platform/keyboard.h"

namespace kova {

class KeyboardBuffer : public Keyboard {
  public:
    // An empty buffer behind keyboard flags `status_flags`.
    explicit KeyboardBuffer(uint8_t status_flags);

    uint8_t status_flags() override { return status_flags_; }
    uint16_t read_keystroke(bool enhanced) override;
    bool keystroke_waiting(bool enhanced) override;

    // Puts a keystroke, in its enhanced form, at the end of the buffer.
    void push(uint16_t enhanced_code);
    void set_status_flags(uint8_t flags) { status_flags_ = flags; }

  protected:
    // The buffer holds nothing that read_keystroke may return: wait until the outside brings a
    // keystroke and push it.
    virtual void wait_for_keystroke() = 0;
    // Push what the outside already holds, without waiting.
    virtual void poll_keystrokes() = 0;

  private:
    uint8_t status_flags_;
    std::deque<uint16_t> keys_;
};

}  // namespace kova
