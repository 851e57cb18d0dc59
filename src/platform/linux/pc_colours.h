#pragma once
// How the PC's attribute bytes look in a terminal: the colour of each nibble (the PC's order of
// colours is not the terminal's) or, on a monochrome screen, normal, bright, underlined, reverse.

#include <cstdint>

namespace kova::linux_provider {

// What the terminal can show: no colours (the monochrome adapter), 8 or at least 16 colours.
enum class ColourDepth { none, eight, sixteen };

// How one attribute is shown.
struct CellStyle {
    int foreground = -1;  // terminal colour number; -1 is the terminal's own default colour
    int background = -1;
    bool bold = false;
    bool reverse = false;
    bool underline = false;
    bool blink = false;
    bool invisible = false;  // the character is not shown

    bool operator==(const CellStyle&) const = default;
};

// The style of `attribute`: bits 0-3 the foreground (bit 3 bright), bits 4-6 the background,
// bit 7 blinking. 07h is the terminal's own default colours, so a screen cleared in it looks as
// the user had it.
CellStyle style_for(uint8_t attribute, ColourDepth depth);

}  // namespace kova::linux_provider
