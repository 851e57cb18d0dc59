#include "screen/text_line.h"

#include <gtest/gtest.h>

#include <string>

#include "run/kova.h"
#include "test_platform.h"

namespace kova {
namespace {

class TextLineTest : public ::testing::Test {
  protected:
    test::TestPlatform test_platform;
    Platform platform = test_platform.platform();
    Kova kova{platform};
};

TEST_F(TextLineTest, FormatsIntoTheSharedLine) {
    const std::string& line = format_text_line(kova, "Diskette %d of %d: %s", 3, 12, "PROJECT");
    EXPECT_EQ(&line, &kova.ui.text_line);
    EXPECT_EQ(line, "Diskette 3 of 12: PROJECT");
    EXPECT_EQ(format_text_line(kova, "%-5s|%3d", "ab", 7), "ab   |  7");
}

TEST_F(TextLineTest, EachLineReplacesThePreviousOne) {
    format_text_line(kova, "%s", std::string(300, 'x').c_str());
    EXPECT_EQ(kova.ui.text_line.size(), 300u);
    EXPECT_EQ(format_text_line(kova, "%d", -4), "-4");
    EXPECT_EQ(format_text_line(kova, "%s", ""), "");
}

}  // namespace
}  // namespace kova
