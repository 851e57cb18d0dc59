#include "screen/text_line.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/screen_kit.h"
#include "tests/platform/test_platform.h"

namespace kova {
namespace {

class TextLineTest : public ::testing::Test {
  protected:
    test::TestPlatform test_platform;
    Screen screen{test_platform.video, test_platform.keyboard};
};

TEST_F(TextLineTest, FormatsIntoTheSharedLine) {
    const std::string& line = format_text_line(screen, "Diskette %d of %d: %s", 3, 12, "PROJECT");
    EXPECT_EQ(&line, &screen.text_line);
    EXPECT_EQ(line, "Diskette 3 of 12: PROJECT");
    EXPECT_EQ(format_text_line(screen, "%-5s|%3d", "ab", 7), "ab   |  7");
}

TEST_F(TextLineTest, EachLineReplacesThePreviousOne) {
    format_text_line(screen, "%s", std::string(300, 'x').c_str());
    EXPECT_EQ(screen.text_line.size(), 300u);
    EXPECT_EQ(format_text_line(screen, "%d", -4), "-4");
    EXPECT_EQ(format_text_line(screen, "%s", ""), "");
}

}  // namespace
}  // namespace kova
