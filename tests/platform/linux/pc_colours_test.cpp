#include "platform/linux/pc_colours.h"

#include <gtest/gtest.h>

namespace kova::linux_provider {
namespace {

// Terminal colour numbers.
constexpr int black = 0, red = 1, yellow = 3, blue = 4, white = 7, bright = 8;

CellStyle colours(int foreground, int background, bool bold = false) {
    CellStyle style;
    style.foreground = foreground;
    style.background = background;
    style.bold = bold;
    return style;
}

TEST(PcColoursTest, AttributesInTheTerminalsColours) {
    struct Case {
        uint8_t attribute;
        ColourDepth depth;
        CellStyle style;
    };
    CellStyle blinking_default;
    blinking_default.blink = true;
    const Case cases[] = {
        // Normal screen, bright white on blue: bright by colour number or by bold.
        {0x1F, ColourDepth::sixteen, colours(white + bright, blue)},
        {0x1F, ColourDepth::eight, colours(white, blue, true)},
        // Alert, bright white on red (PC red is 4, the terminal's is 1).
        {0x4F, ColourDepth::sixteen, colours(white + bright, red)},
        // Reverse, black on light grey.
        {0x70, ColourDepth::eight, colours(black, white)},
        // 07h is the terminal's own colours, whatever they are.
        {0x07, ColourDepth::sixteen, CellStyle{}},
        {0x87, ColourDepth::eight, blinking_default},
        // Bright white on black is not the default.
        {0x0F, ColourDepth::eight, colours(white, black, true)},
        // PC brown made bright is yellow.
        {0x1E, ColourDepth::sixteen, colours(yellow + bright, blue)},
        {0x06, ColourDepth::eight, colours(yellow, black)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(style_for(c.attribute, c.depth), c.style) << std::hex << int{c.attribute};
    }
}

TEST(PcColoursTest, MonochromeShowsNormalReverseBoldUnderlined) {
    auto mono = [](uint8_t attribute) { return style_for(attribute, ColourDepth::none); };
    EXPECT_EQ(mono(0x07), CellStyle{});
    EXPECT_TRUE(mono(0x70).reverse);
    EXPECT_FALSE(mono(0x70).bold);
    EXPECT_TRUE(mono(0x0F).bold);
    EXPECT_TRUE(mono(0x01).underline);
    EXPECT_TRUE(mono(0x09).underline && mono(0x09).bold);
    EXPECT_TRUE(mono(0x00).invisible);
    EXPECT_TRUE(mono(0x87).blink);
    for (int attribute = 0; attribute < 256; ++attribute) {
        CellStyle style = mono(static_cast<uint8_t>(attribute));
        EXPECT_EQ(style.foreground, -1);
        EXPECT_EQ(style.background, -1);
    }
}

}  // namespace
}  // namespace kova::linux_provider
