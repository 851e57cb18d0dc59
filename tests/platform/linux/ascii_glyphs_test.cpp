#include "platform/linux/ascii_glyphs.h"

#include <gtest/gtest.h>

namespace kova::linux_provider {
namespace {

TEST(AsciiGlyphsTest, FramesFallBackToLineDrawing) {
    struct Case {
        uint8_t character;
        AsciiGlyph glyph;
    };
    const Case cases[] = {
        {0xC9, {true, 'l'}}, {0xCD, {true, 'q'}}, {0xBB, {true, 'k'}}, {0xBA, {true, 'x'}},
        {0xC8, {true, 'm'}}, {0xBC, {true, 'j'}}, {0xDA, {true, 'l'}}, {0xD9, {true, 'j'}},
        {0xC3, {true, 't'}}, {0xB4, {true, 'u'}}, {0xCB, {true, 'w'}}, {0xCA, {true, 'v'}},
        {0xCE, {true, 'n'}}, {0xB1, {true, 'a'}}, {0xDB, {true, '0'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ascii_glyph(c.character), c.glyph) << std::hex << int{c.character};
    }
}

TEST(AsciiGlyphsTest, AsciiStaysOtherCharactersGetAStandIn) {
    EXPECT_EQ(ascii_glyph('K'), (AsciiGlyph{false, 'K'}));
    EXPECT_EQ(ascii_glyph(' '), (AsciiGlyph{false, ' '}));
    EXPECT_EQ(ascii_glyph(0x82), (AsciiGlyph{false, '?'}));  // é
    EXPECT_EQ(ascii_glyph(0x00), (AsciiGlyph{false, ' '}));
    EXPECT_EQ(ascii_glyph(0xFF), (AsciiGlyph{false, ' '}));
    for (int c = 0; c < 256; ++c) {
        AsciiGlyph glyph = ascii_glyph(static_cast<uint8_t>(c));
        EXPECT_TRUE(glyph.character >= 0x20 && glyph.character < 0x7F) << c;
    }
}

}  // namespace
}  // namespace kova::linux_provider
