#include "platform/linux/ascii_glyphs.h"

#include <array>

namespace kova::linux_provider {
namespace {

// The frame characters B3h to DAh, each as the single-line character of its shape.
constexpr std::array<char, 0xDA - 0xB3 + 1> frame_letters = {
    'x', 'u', 'u', 'u', 'k', 'k', 'u', 'x',  // B3h │┤╡╢╖╕╣║
    'k', 'j', 'j', 'j', 'k', 'm', 'v', 'w',  // BBh ╗╝╜╛┐└┴┬
    't', 'q', 'n', 't', 't', 'm', 'l', 'v',  // C3h ├─┼╞╟╚╔╩
    'w', 't', 'q', 'n', 'v', 'v', 'w', 'w',  // CBh ╦╠═╬╧╨╤╥
    'm', 'm', 'l', 'l', 'n', 'n', 'j', 'l',  // D3h ╙╘╒╓╫╪┘┌
};

char line_drawing_letter(uint8_t character) {
    if (character >= 0xB3 && character <= 0xDA) {
        return frame_letters[character - 0xB3];
    }
    switch (character) {
        case 0xB0:
        case 0xB1:
        case 0xB2:
            return 'a';  // checker board
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF:
        case 0xFE:
            return '0';  // solid block
        case 0x04:
            return '`';  // diamond
        case 0x07:
        case 0xF9:
        case 0xFA:
            return '~';  // bullet
        case 0x10:
        case 0x1A:
            return '+';  // right arrow
        case 0x11:
        case 0x1B:
            return ',';  // left arrow
        case 0x18:
        case 0x1E:
            return '-';  // up arrow
        case 0x19:
        case 0x1F:
            return '.';  // down arrow
        case 0x9C:
            return '}';  // pound sign
        case 0xE3:
            return '{';  // pi
        case 0xF1:
            return 'g';  // plus or minus
        case 0xF2:
            return 'z';  // greater or equal
        case 0xF3:
            return 'y';  // less or equal
        case 0xF8:
            return 'f';  // degree
        default:
            return 0;
    }
}

// The accented letters and the few other characters that are a letter with a mark, 80h to A7h,
// as their base letters ('?' for none: ligatures, signs); then µ and ⁿ.
constexpr char base_letters[] = "CueaaaaceeeiiiAAE??ooouuyOUc???faiounNao";

char base_letter(uint8_t character) {
    if (character >= 0x80 && character < 0x80 + sizeof base_letters - 1) {
        char letter = base_letters[character - 0x80];
        return letter == '?' ? 0 : letter;
    }
    switch (character) {
        case 0xE6:
            return 'u';  // micro sign
        case 0xFC:
            return 'n';  // superscript n
        default:
            return 0;
    }
}

}  // namespace

AsciiGlyph ascii_glyph(uint8_t character) {
    if (character >= 0x20 && character < 0x7F) {
        return {false, static_cast<char>(character)};
    }
    if (char letter = line_drawing_letter(character)) {
        return {true, letter};
    }
    if (char letter = base_letter(character)) {
        return {false, letter};
    }
    if (character == 0x00 || character == 0xFF) {
        return {false, ' '};
    }
    return {false, '?'};
}

}  // namespace kova::linux_provider
