#include "platform/bios_video.h"

#include <gtest/gtest.h>

#include "tests/platform/test_screen.h"

namespace kova {
namespace {

using test::screen_filled;
using test::screen_text;

class BiosVideoTest : public ::testing::Test {
  protected:
    void teletype(std::string_view text) {
        for (char c : text) {
            video.console_output(static_cast<uint8_t>(c));
        }
    }

    test::TestDisplay display;
    BiosVideo video{display, {}};
};

TEST_F(BiosVideoTest, ModeAndAdapterAnswers) {
    EXPECT_EQ(video.get_mode().mode, 3);
    EXPECT_EQ(video.get_mode().columns, 80);
    EXPECT_EQ(video.get_mode().page, 0);
    EXPECT_NE(video.ega_information(0x10), 0x10);
    EXPECT_EQ(video.font_rows_minus_one(), 24);
    EXPECT_EQ(video.text_buffer(colour_segment).size(), 4000u);
    EXPECT_TRUE(video.text_buffer(mono_segment).empty());

    BiosVideo mono(display, {.monochrome = true, .ega_present = false});
    EXPECT_EQ(mono.get_mode().mode, 7);
    EXPECT_EQ(mono.ega_information(0x10), 0x10);
    EXPECT_EQ(mono.text_buffer(mono_segment).size(), 4000u);
    EXPECT_TRUE(mono.text_buffer(colour_segment).empty());
}

TEST_F(BiosVideoTest, StartsBlankInTheInitialAttributeWithAVisibleCursor) {
    BiosVideo blue(display, {.initial_attribute = 0x17});
    EXPECT_TRUE(screen_filled(blue, 0, 0, 24, 79, ' ', 0x17));
    EXPECT_FALSE(blue.cursor_hidden());
    EXPECT_EQ(blue.read_char_attr(0).attribute, 0x17);
}

TEST_F(BiosVideoTest, WriteCharAttrRepeatsWithoutMovingTheCursor) {
    video.set_cursor_position(0, 3, 78);
    video.write_char_attr(0, 'z', 0x4F, 4);
    EXPECT_EQ(screen_text(video, 3, 78, 2), "zz");
    EXPECT_EQ(screen_text(video, 4, 0, 3), "zz ");  // on into the next row, as the BIOS does
    EXPECT_EQ(video.cursor().row, 3);
    EXPECT_EQ(video.cursor().column, 78);
}

TEST_F(BiosVideoTest, ScrollUpMovesRowsAndBlanksTheNewOnes) {
    for (int row = 0; row < 4; ++row) {
        video.set_cursor_position(0, row, 0);
        video.write_char_attr(0, '0' + row, 0x07, 3);
    }
    video.scroll_up(1, 0x1F, 0, 1, 3, 2);
    EXPECT_EQ(screen_text(video, 0, 0, 3), "011");
    EXPECT_EQ(screen_text(video, 2, 0, 3), "233");
    EXPECT_EQ(screen_text(video, 3, 0, 3), "3  ");
    EXPECT_EQ(video.attribute_at(3, 1), 0x1F);
    EXPECT_EQ(video.attribute_at(3, 0), 0x07);
}

TEST_F(BiosVideoTest, TeletypeHandlesReturnLineFeedAndWrap) {
    video.scroll_up(0, 0x1F, 5, 0, 6, 79);
    video.set_cursor_position(0, 5, 77);
    teletype("abcd\r\nxy");
    EXPECT_EQ(screen_text(video, 5, 77, 3), "abc");
    EXPECT_EQ(video.character_at(6, 0), 'd');  // wrapped at the end of the row
    EXPECT_EQ(screen_text(video, 7, 0, 2), "xy");
    EXPECT_EQ(video.attribute_at(5, 77), 0x1F);  // the cells keep their attribute
    EXPECT_EQ(video.attribute_at(7, 0), 0x07);
    EXPECT_EQ(video.cursor().row, 7);
    EXPECT_EQ(video.cursor().column, 2);

    teletype("\x08z");
    EXPECT_EQ(screen_text(video, 7, 0, 2), "xz");
}

TEST_F(BiosVideoTest, TeletypeScrollsAtTheBottom) {
    video.set_cursor_position(0, 0, 0);
    teletype("top");
    video.set_cursor_position(0, 24, 0);
    teletype("last\r\nnew");
    EXPECT_EQ(screen_text(video, 23, 0, 4), "last");
    EXPECT_EQ(screen_text(video, 24, 0, 4), "new ");
    EXPECT_EQ(screen_text(video, 0, 0, 3), "   ");
    EXPECT_EQ(video.cursor().row, 24);
}

TEST_F(BiosVideoTest, BellChangesNothingOnTheScreen) {
    video.set_cursor_position(0, 2, 2);
    test::fill_screen_pattern(video);
    std::vector<uint8_t> before = test::screen_cells(video, 0, 0, 24, 79);
    video.console_output(0x07);
    EXPECT_EQ(display.bells, 1);
    EXPECT_EQ(test::screen_cells(video, 0, 0, 24, 79), before);
    EXPECT_EQ(video.cursor().column, 2);
}

TEST_F(BiosVideoTest, CursorTypeCarriesTheHiddenBit) {
    video.set_cursor_type(0x26, 0x07);
    EXPECT_TRUE(video.cursor_hidden());
    EXPECT_EQ(video.get_cursor(0).start_line, 0x26);
    video.set_cursor_type(0x06, 0x07);
    EXPECT_FALSE(video.cursor_hidden());
}

}  // namespace
}  // namespace kova
