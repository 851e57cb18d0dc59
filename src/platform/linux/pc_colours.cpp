#include "platform/linux/pc_colours.h"

#include <array>

namespace kova::linux_provider {
namespace {

// PC colour n (black, blue, green, cyan, red, magenta, brown, light grey) as the terminal's
// colour number (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> terminal_colour = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t bright_bit = 0x08;
constexpr uint8_t blink_bit = 0x80;

CellStyle monochrome_style(uint8_t attribute) {
    CellStyle style;
    int foreground = attribute & 0x07;
    int background = (attribute >> 4) & 0x07;
    style.blink = (attribute & blink_bit) != 0;
    if (background == 7 && foreground == 0) {
        style.reverse = true;
        return style;
    }
    if (background == 0 && foreground == 0) {
        style.invisible = true;
        return style;
    }
    // The monochrome adapter underlines foreground 1 on black.
    style.underline = background == 0 && foreground == 1;
    style.bold = (attribute & bright_bit) != 0;
    return style;
}

}  // namespace

CellStyle style_for(uint8_t attribute, ColourDepth depth) {
    if (depth == ColourDepth::none) {
        return monochrome_style(attribute);
    }
    CellStyle style;
    style.blink = (attribute & blink_bit) != 0;
    if ((attribute & ~blink_bit) == 0x07) {
        return style;
    }
    style.foreground = terminal_colour[attribute & 0x07];
    style.background = terminal_colour[(attribute >> 4) & 0x07];
    if (attribute & bright_bit) {
        if (depth == ColourDepth::sixteen) {
            style.foreground += 8;
        } else {
            style.bold = true;
        }
    }
    return style;
}

}  // namespace kova::linux_provider
