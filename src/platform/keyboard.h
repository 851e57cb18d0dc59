#pragma once
// The PC BIOS keyboard service (INT 16h) and the keyboard flag byte of the BIOS data area.
// KeyboardBuffer (keyboard_buffer.h) holds the logic both providers share.

#include <cstdint>

namespace kova {

class Keyboard {
  public:
    virtual ~Keyboard() = default;

    // The byte at 0040h:0096h; bit 4 (10h) is set when an enhanced keyboard is installed.
    virtual uint8_t status_flags() = 0;

    // INT 16h function 00h (standard) or 10h (enhanced): waits for a keystroke and removes it.
    // AH = scan code, AL = character. Never fails; a provider whose input has ended returns Esc.
    virtual uint16_t read_keystroke(bool enhanced) = 0;

    // INT 16h function 01h or 11h: true when a keystroke is waiting; it stays in the buffer.
    virtual bool keystroke_waiting(bool enhanced) = 0;
};

}  // namespace kova
