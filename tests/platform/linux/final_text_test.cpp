#include "platform/linux/final_text.h"

#include <gtest/gtest.h>

#include "tests/platform/test_screen.h"

namespace kova::linux_provider {
namespace {

class FinalTextTest : public testing::Test {
  protected:
    void write_at(int row, int column, std::string_view text) {
        video_.set_cursor_position(0, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
        for (char c : text) {
            video_.console_output(static_cast<uint8_t>(c));
        }
    }

    test::TestDisplay display_;
    BiosVideo video_{display_, {}};
};

TEST_F(FinalTextTest, TheFinalMessageAloneAfterFinish) {
    write_at(0, 0, "KOVA:  Transfer incomplete.\r\n");
    EXPECT_EQ(text_to_cursor(video_, true), "KOVA:  Transfer incomplete.\n");
}

TEST_F(FinalTextTest, RowsUpToTheCursorTrimmedAndInUtf8) {
    write_at(0, 0, "\xC9\xCD\xBB");
    write_at(2, 4, "caf\x82   ");
    write_at(4, 0, "");  // the cursor's row is empty: left out
    EXPECT_EQ(text_to_cursor(video_, true), "╔═╗\n\n    café\n");
    EXPECT_EQ(text_to_cursor(video_, false), "+++\n\n    cafe\n");  // é as its base letter
}

TEST_F(FinalTextTest, ABlankScreenLeavesNothing) {
    EXPECT_EQ(text_to_cursor(video_, true), "");
}

}  // namespace
}  // namespace kova::linux_provider
