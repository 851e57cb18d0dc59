#pragma once
// The BIOS key codes of an enhanced keyboard (scan code in the high byte, character in the low
// byte; the cursor block with E0h as character) for the keys a terminal can send.

#include <cstdint>
#include <optional>

namespace kova::linux_provider {

constexpr uint16_t bios_enter = 0x1C0D;
constexpr uint16_t bios_esc = 0x011B;
constexpr uint16_t bios_ctrl_c = 0x2E03;
constexpr uint16_t bios_shift_tab = 0x0F00;
// A key the PC keyboard has no code for (a sequence no known terminal sends for a PC key, a
// character outside code page 437): no character and a scan code no key has, so that every
// screen beeps at it.
constexpr uint16_t bios_unknown_key = 0xFF00;

// The modifiers of a key as xterm encodes them in a sequence's parameter: 1 plus 1 for Shift,
// 2 for Alt, 4 for Ctrl (8, Meta, counts as Alt).
struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};
// The modifiers a sequence's parameter encodes; none for 0 and 1.
Modifiers modifiers_from_parameter(unsigned parameter);

// The character keys as the terminal sends them by themselves: CR is Enter, DEL and BS are
// Backspace, a control character is Ctrl and its key (NUL is Ctrl-Space), a character outside
// ASCII is its code page 437 character without a scan code.
uint16_t character_key(char32_t character);

// Alt and the key of `character`, which a terminal sends as ESC and the character: no
// character, the key's scan code (Alt-X 2D00h, Alt-1 7800h, Alt-Enter 1C00h).
uint16_t alt_key(char32_t character);

enum class CursorKey { up, down, left, right, home, end, page_up, page_down, insert, del, begin };

// A key of the cursor block (begin: the keypad's 5 without Num Lock), alone or with modifiers.
// With Shift alone the PC gives the digit of the keypad key, since terminals send the same for
// the keypad's cursor keys and the separate ones.
uint16_t cursor_key(CursorKey key, Modifiers modifiers);

// F1 to F12, alone or with modifiers (Alt before Ctrl before Shift, as the BIOS has them).
uint16_t function_key(int number, Modifiers modifiers);

// The keypad key that a terminal in application keypad mode sends as ESC O and `final`:
// digits, operators and Enter, each with the keypad's scan code and its character (Enter is
// 1C0Dh, like the main Enter key). nullopt for a character that names no keypad key.
std::optional<uint16_t> keypad_key(char32_t final);

}  // namespace kova::linux_provider
