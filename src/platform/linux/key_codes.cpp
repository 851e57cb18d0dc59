#include "platform/linux/key_codes.h"

#include <array>

#include "platform/code_page_437.h"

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

// The control characters 1Ch to 1Fh and the keys that give them with Ctrl.
constexpr std::array<uint16_t, 4> ctrl_symbols = {0x2B1C, 0x1B1D, 0x071E, 0x0C1F};

constexpr uint16_t code(uint8_t scan, uint8_t character) {
    return static_cast<uint16_t>(scan << 8 | character);
}

uint8_t scan_of(char32_t printable) {
    return scan_of_printable[printable - 0x20];
}

bool is_printable(char32_t character) {
    return character >= 0x20 && character < 0x7F;
}

// Each cursor key: alone (with E0h), with Ctrl (E0h), with Alt (00h), and with Shift the
// keypad key's digit.
struct CursorCodes {
    uint8_t scan;
    uint8_t ctrl_scan;
    uint8_t alt_scan;
    char digit;
};
constexpr std::array<CursorCodes, 11> cursor_codes = {{
    {0x48, 0x8D, 0x98, '8'},  // up
    {0x50, 0x91, 0xA0, '2'},  // down
    {0x4B, 0x73, 0x9B, '4'},  // left
    {0x4D, 0x74, 0x9D, '6'},  // right
    {0x47, 0x77, 0x97, '7'},  // home
    {0x4F, 0x75, 0x9F, '1'},  // end
    {0x49, 0x84, 0x99, '9'},  // page up
    {0x51, 0x76, 0xA1, '3'},  // page down
    {0x52, 0x92, 0xA2, '0'},  // insert
    {0x53, 0x93, 0xA3, '.'},  // delete
    {0x4C, 0x8F, 0x00, '5'},  // the keypad's 5, which has no Alt code
}};

}  // namespace

Modifiers modifiers_from_parameter(unsigned parameter) {
    unsigned bits = parameter > 0 ? parameter - 1 : 0;
    return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

uint16_t character_key(char32_t character) {
    switch (character) {
        case 0x00:
            return code(0x03, 0x00);  // Ctrl-Space and Ctrl-2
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
    if (character <= 0x1A) {
        // Ctrl and a letter: the letter's key, the control character.
        return code(scan_of('A' + character - 1), static_cast<uint8_t>(character));
    }
    if (character <= 0x1F) {
        return ctrl_symbols[character - 0x1C];
    }
    if (is_printable(character)) {
        return code(scan_of(character), static_cast<uint8_t>(character));
    }
    std::optional<uint8_t> pc = unicode_to_cp437(character);
    return pc && *pc >= 0x80 ? code(0, *pc) : bios_unknown_key;
}

uint16_t alt_key(char32_t character) {
    switch (character) {
        case 0x08:
        case 0x7F:
            return code(0x0E, 0);
        case 0x0D:
            return code(0x1C, 0);
        case 0x1B:
            return code(0x01, 0);
        case ' ':
            return code(0x39, ' ');  // the BIOS gives Alt-Space as a blank
        default:
            break;
    }
    if (character >= 0x01 && character <= 0x1A) {
        return code(scan_of('A' + character - 1), 0);  // Ctrl-Alt and a letter
    }
    if (!is_printable(character)) {
        return bios_unknown_key;
    }
    uint8_t scan = scan_of(character);
    // The keys of the top row, 1 to =, have Alt codes of their own, 78h to 83h.
    return code(scan >= 0x02 && scan <= 0x0D ? scan + 0x76 : scan, 0);
}

uint16_t cursor_key(CursorKey key, Modifiers modifiers) {
    const CursorCodes& codes = cursor_codes[static_cast<std::size_t>(key)];
    const bool begin = key == CursorKey::begin;
    if (modifiers.alt) {
        return begin ? bios_unknown_key : code(codes.alt_scan, 0);
    }
    if (modifiers.ctrl) {
        return code(codes.ctrl_scan, begin ? 0 : extended);
    }
    if (modifiers.shift) {
        return code(codes.scan, static_cast<uint8_t>(codes.digit));
    }
    return code(codes.scan, begin ? 0 : extended);
}

uint16_t function_key(int number, Modifiers modifiers) {
    if (number < 1 || number > 12) {
        return bios_unknown_key;
    }
    // F1 to F10 in four rows of ten (alone, Shift, Ctrl, Alt); F11 and F12 in pairs from 85h.
    int row = modifiers.alt ? 3 : modifiers.ctrl ? 2 : modifiers.shift ? 1 : 0;
    if (number <= 10) {
        static constexpr std::array<uint8_t, 4> first = {0x3B, 0x54, 0x5E, 0x68};
        return code(static_cast<uint8_t>(first[row] + number - 1), 0);
    }
    return code(static_cast<uint8_t>(0x85 + row * 2 + number - 11), 0);
}

std::optional<uint16_t> keypad_key(char32_t final) {
    if (final >= 'p' && final <= 'y') {
        // The digits 0 to 9 with their keys' scan codes.
        static constexpr std::array<uint8_t, 10> scan = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                         0x4C, 0x4D, 0x47, 0x48, 0x49};
        uint8_t digit = static_cast<uint8_t>(final - 'p');
        return code(scan[digit], static_cast<uint8_t>('0' + digit));
    }
    switch (final) {
        case 'M':
            return bios_enter;
        case 'j':
            return code(0x37, '*');
        case 'k':
            return code(0x4E, '+');
        case 'l':
            return code(0x33, ',');
        case 'm':
            return code(0x4A, '-');
        case 'n':
            return code(0x53, '.');
        case 'o':
            return code(extended, '/');
        case 'X':
            return code(0x0D, '=');
        case 'I':
            return code(0x0F, 0x09);
        case ' ':
            return code(0x39, ' ');
        default:
            return std::nullopt;
    }
}

}  // namespace kova::linux_provider
