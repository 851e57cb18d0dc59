#include "platform/code_page_437.h"

#include <gtest/gtest.h>

#include <set>

namespace kova {
namespace {

TEST(CodePage437Test, CharactersShowAsTheirGlyphs) {
    struct Case {
        uint8_t character;
        char32_t unicode;
    };
    const Case cases[] = {
        {0xC9, U'╔'}, {0xCD, U'═'},  {0xBB, U'╗'}, {0xBA, U'║'}, {0xC8, U'╚'},      {0xBC, U'╝'},
        {0xDA, U'┌'}, {0xC4, U'─'},  {0xB3, U'│'}, {0xC5, U'┼'}, {0xB0, U'░'},      {0xDB, U'█'},
        {0x80, U'Ç'}, {0x81, U'ü'},  {0x82, U'é'}, {0x8A, U'è'}, {0x9A, U'Ü'},      {0xA4, U'ñ'},
        {0xE1, U'ß'}, {0xE3, U'π'},  {0xF8, U'°'}, {0x9C, U'£'}, {0xFF, U'\u00A0'}, {0x01, U'☺'},
        {0x03, U'♥'}, {0x0D, U'♪'},  {0x1A, U'→'}, {0x7F, U'⌂'}, {0x20, U' '},      {0x41, U'A'},
        {0x7E, U'~'}, {0x00, U'\0'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_to_unicode(c.character), c.unicode) << std::hex << int{c.character};
    }
}

TEST(CodePage437Test, AsciiIsItselfAndAll256AreDistinct) {
    std::set<char32_t> seen;
    for (int c = 0; c < 256; ++c) {
        char32_t unicode = cp437_to_unicode(static_cast<uint8_t>(c));
        if (c >= 0x20 && c < 0x7F) {
            EXPECT_EQ(unicode, static_cast<char32_t>(c));
        }
        seen.insert(unicode);
    }
    EXPECT_EQ(seen.size(), 256u);
}

TEST(CodePage437Test, TextInUtf8ShowsNulAsBlank) {
    EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB"), "╔═╗");
    EXPECT_EQ(cp437_to_utf8(std::string_view("a\0\x82", 3)), "a é");
    EXPECT_EQ(cp437_to_utf8("KOVA:  Transfer complete."), "KOVA:  Transfer complete.");
}

}  // namespace
}  // namespace kova
