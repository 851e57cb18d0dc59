#include "platform/ascii_case.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

TEST(AsciiCaseTest, LettersFoldAndNothingElse) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool same;
    };
    const Case cases[] = {
        {"/lo", "/LO", true}, {"1.44m", "1.44M", true},
        {"", "", true},       {"/L", "/LO", false},  // a prefix is not the same
        {"[", "{", false},  // 5Bh and 7Bh differ by the case bit but are no letters
        {"@", "`", false},    {"\xE9", "\xC9", false},  // é and É of Latin-1: not ASCII, never
                                                        // folded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_ignoring_case(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(same_ignoring_case(c.b, c.a), c.same) << c.b << " " << c.a;
    }
}

TEST(AsciiCaseTest, PrefixesFoldLikeWholeTexts) {
    EXPECT_TRUE(starts_ignoring_case("/f:name._01", "/F:"));
    EXPECT_TRUE(starts_ignoring_case("/D:", "/d:"));
    EXPECT_FALSE(starts_ignoring_case("/D", "/D:"));
    EXPECT_FALSE(starts_ignoring_case("/X:a", "/F:"));
    EXPECT_EQ(upper_ascii('z'), 'Z');
    EXPECT_EQ(upper_ascii('Z'), 'Z');
    EXPECT_EQ(upper_ascii('\xE9'), '\xE9');
    EXPECT_EQ(upper_ascii("Release-2024.a\xE9"), "RELEASE-2024.A\xE9");
}

}  // namespace
}  // namespace kova
