#pragma once
// How a code page 437 character is shown on a terminal that cannot show Unicode (a locale that is
// not UTF-8): frames and blocks with the terminal's own line drawing, the rest as plain ASCII.

#include <cstdint>

namespace kova::linux_provider {

struct AsciiGlyph {
    // True: `character` names a line-drawing character of the terminal by its letter in the
    // VT100 set ('l' top-left corner, 'q' horizontal line, 'x' vertical line, ...), which curses
    // shows through NCURSES_ACS. False: `character` is shown itself.
    bool line_drawing;
    char character;

    bool operator==(const AsciiGlyph&) const = default;
};

// ASCII itself for 20h to 7Eh; the nearest line-drawing character for frames (double lines as
// single ones), blocks, arrows and a few symbols; an accented letter's base letter (ü as u, é as
// e); a blank for 00h and FFh; '?' for the rest.
AsciiGlyph ascii_glyph(uint8_t character);

}  // namespace kova::linux_provider
