#include "platform/linux/ascii_glyphs.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <clocale>
#include <string>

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
    EXPECT_EQ(ascii_glyph(0x82), (AsciiGlyph{false, 'e'}));  // é
    EXPECT_EQ(ascii_glyph(0x91), (AsciiGlyph{false, '?'}));  // æ, no one letter
    EXPECT_EQ(ascii_glyph(0xE1), (AsciiGlyph{false, '?'}));  // ß
    EXPECT_EQ(ascii_glyph(0x00), (AsciiGlyph{false, ' '}));
    EXPECT_EQ(ascii_glyph(0xFF), (AsciiGlyph{false, ' '}));
    for (int c = 0; c < 256; ++c) {
        AsciiGlyph glyph = ascii_glyph(static_cast<uint8_t>(c));
        EXPECT_TRUE(glyph.character >= 0x20 && glyph.character < 0x7F) << c;
    }
}

// Judged by the C library's transliteration (iconv's //TRANSLIT): where it makes a character
// of code page 437 one ASCII letter, that letter is shown; where it makes none, a stand-in that
// is no letter.
TEST(AsciiGlyphsTest, AccentedLettersAsTheBaseLettersOfTransliteration) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    iconv_t to_ascii = iconv_open("ASCII//TRANSLIT", "CP437");
    ASSERT_NE(to_ascii, reinterpret_cast<iconv_t>(-1));
    int letters = 0;
    for (int c = 0x80; c < 0x100; ++c) {
        AsciiGlyph glyph = ascii_glyph(static_cast<uint8_t>(c));
        if (glyph.line_drawing) {
            continue;
        }
        char in[1] = {static_cast<char>(c)};
        char out[8] = {};
        char* in_at = in;
        char* out_at = out;
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        iconv(to_ascii, &in_at, &in_left, &out_at, &out_left);
        iconv(to_ascii, nullptr, nullptr, nullptr, nullptr);
        std::string made(out, out_at);
        bool one_letter = made.size() == 1 && std::isalpha(static_cast<unsigned char>(made[0]));
        if (one_letter) {
            ++letters;
            EXPECT_EQ(glyph.character, made[0]) << std::hex << c;
        } else {
            EXPECT_FALSE(std::isalpha(static_cast<unsigned char>(glyph.character)))
                << std::hex << c << " shown as " << glyph.character;
        }
    }
    iconv_close(to_ascii);
    std::setlocale(LC_CTYPE, "C");
    EXPECT_GE(letters, 30);
}

}  // namespace
}  // namespace kova::linux_provider
