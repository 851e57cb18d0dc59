#include "platform/linux/key_codes.h"

#include <curses.h>

#include <array>

namespace kova::linux_provider {
namespace {

constexpr uint8_t extended = 0xE0;

// The scan code of the US keyboard's key for each ASCII character from 20h to 7Eh (shifted
// characters share their key's code).
constexpr std::array<uint8_t, 0x7F - 0x20> scan_of_printable = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

constexpr uint16_t code(uint8_t scan, uint8_t character) {
    return static_cast<uint16_t>(scan << 8 | character);
}

std::optional<uint16_t> character_key(uint32_t character) {
    switch (character) {
        case 0x08:
        case 0x7F:
            return code(0x0E, 0x08);  // Backspace, whichever byte the terminal sends for it
        case 0x09:
            return code(0x0F, 0x09);
        case 0x0A:
            return code(0x1C, 0x0A);  // Ctrl-Enter
        case 0x0D:
            return bios_enter;
        case 0x1B:
            return bios_esc;
        default:
            break;
    }
    if (character >= 0x01 && character <= 0x1A) {
        // Ctrl and a letter: the letter's key, the control character.
        return code(scan_of_printable['A' + character - 1 - 0x20], static_cast<uint8_t>(character));
    }
    if (character >= 0x20 && character < 0x7F) {
        return code(scan_of_printable[character - 0x20], static_cast<uint8_t>(character));
    }
    return std::nullopt;
}

std::optional<uint16_t> function_key_code(uint32_t key) {
    if (key >= static_cast<uint32_t>(KEY_F(1)) && key <= static_cast<uint32_t>(KEY_F(10))) {
        return code(static_cast<uint8_t>(0x3B + key - KEY_F(1)), 0);
    }
    switch (key) {
        case KEY_F(11):
            return code(0x85, 0);
        case KEY_F(12):
            return code(0x86, 0);
        case KEY_UP:
            return code(0x48, extended);
        case KEY_DOWN:
            return code(0x50, extended);
        case KEY_LEFT:
            return code(0x4B, extended);
        case KEY_RIGHT:
            return code(0x4D, extended);
        case KEY_HOME:
            return code(0x47, extended);
        case KEY_END:
            return code(0x4F, extended);
        case KEY_PPAGE:
            return code(0x49, extended);
        case KEY_NPAGE:
            return code(0x51, extended);
        case KEY_IC:
            return code(0x52, extended);
        case KEY_DC:
            return code(0x53, extended);
        case KEY_BACKSPACE:
            return code(0x0E, 0x08);
        case KEY_BTAB:
            return code(0x0F, 0x00);
        case KEY_ENTER:
            return code(extended, 0x0D);  // the keypad's Enter
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<uint16_t> bios_key_code(bool function_key, uint32_t key) {
    return function_key ? function_key_code(key) : character_key(key);
}

}  // namespace kova::linux_provider
