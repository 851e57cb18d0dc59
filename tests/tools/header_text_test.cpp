#include "tools/header_text.h"

#include <gtest/gtest.h>

#include "platform/code_page_437.h"

namespace kova::tool {
namespace {

TEST(CodePage437Test, UnicodeBackToEveryCharacter) {
    for (unsigned c = 0; c < 256; ++c) {
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(c))), c) << c;
    }
    EXPECT_FALSE(unicode_to_cp437(U'€').has_value());
    EXPECT_FALSE(unicode_to_cp437(U'\u00C0').has_value());  // À
}

TEST(HeaderTextTest, TextsAsEditorsWriteThem) {
    struct Case {
        const char* what;
        std::string utf8;
        bool lines;
        std::string message;  // empty: accepted
        std::string cp437;
    } cases[] = {
        {"CR LF and LF line ends", "a\r\nb\nc", true, "", "a\nb\nc"},
        {"a tab to the next multiple of 8 columns", "a\tb\n1234567\tc\n12345678\td", true, "",
         "a       b\n1234567 c\n12345678        d"},
        {"a tab counted in the line's columns", "\t\t\u20AC", true,
         "x: U+20AC (\u20AC) at line 1, column 17 has no printable character in code page 437", ""},
        {"a byte-order mark at the start", "\xEF\xBB\xBFZ\u00FCrich", true, "", "Z\x81rich"},
        {"a byte-order mark inside", "a\xEF\xBB\xBF", true,
         "x: U+FEFF (\uFEFF) at line 1, column 2 has no printable character in code page 437", ""},
        {"a lone CR", "a\rb", true, "x: control character U+000D at line 1, column 2", ""},
        {"a line end in a one-line text", "a\nb", false, "x: must be a single line", ""},
        {"a screen glyph of a control character", "\u263A", true,
         "x: U+263A (\u263A) at line 1, column 1 has no printable character in code page 437", ""},
        {"box drawing", "\u2554\u2550\u2557", true, "", "\xC9\xCD\xBB"},
        {"a line counted in characters", "\u00FC\u00FC\u00FC", true, "", "\x81\x81\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string cp437;
        const Status status = header_text_from_utf8(c.utf8, 720, c.lines, "x", cp437);
        EXPECT_EQ(status.message, c.message);
        if (c.message.empty()) {
            EXPECT_EQ(cp437, c.cp437);
        }
    }
    std::string cp437;
    EXPECT_TRUE(header_text_from_utf8("\u00FC\u00FC\u00FC", 3, true, "x", cp437).ok());
    EXPECT_EQ(header_text_from_utf8("\u00FC\u00FC\u00FC\u00FC", 3, true, "x", cp437).message,
              "x: 4 characters, at most 3 fit");
}

}  // namespace
}  // namespace kova::tool
