#include "ui/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "ui_fixture.h"

namespace kova {
namespace {

using test::screen_cells;
using test::screen_filled;
using test::screen_text;

class ScreenTest : public test::UiTest {
  protected:
    // The cells outside the rectangle that differ from `before` (a whole-screen snapshot).
    int changed_outside(const std::vector<uint8_t>& before, int top, int left, int bottom,
                        int right) {
        std::vector<uint8_t> now = screen_cells(video(), 0, 0, 24, 79);
        int changed = 0;
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                bool inside = row >= top && row <= bottom && column >= left && column <= right;
                std::size_t at = (row * 80 + column) * 2;
                if (!inside && (now[at] != before[at] || now[at + 1] != before[at + 1])) {
                    ++changed;
                }
            }
        }
        return changed;
    }
};

TEST(InitVideoTest, AttributesAndBufferFollowTheAdapter) {
    struct Case {
        const char* adapter;
        BiosVideo::Settings settings;
        uint16_t segment;
        uint8_t normal, reverse, alert;
    };
    const Case cases[] = {
        {"monochrome", {.monochrome = true, .ega_present = false}, 0xB000, 0x07, 0x70, 0x70},
        {"EGA in mode 7", {.monochrome = true, .ega_present = true}, 0xB000, 0x07, 0x70, 0x70},
        {"CGA", {.monochrome = false, .ega_present = false}, 0xB800, 0x07, 0x70, 0x70},
        {"EGA/VGA colour", {.monochrome = false, .ega_present = true}, 0xB800, 0x1F, 0x70, 0x4F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        test::TestPlatform test_platform(c.settings);
        Platform platform = test_platform.platform();
        Kova kova(platform);
        init_video(kova);
        EXPECT_EQ(kova.ui.video_segment.segment, c.segment);
        EXPECT_EQ(kova.ui.video_segment.offset, 0);
        EXPECT_EQ(kova.ui.attr_normal, c.normal);
        EXPECT_EQ(kova.ui.attr_reverse, c.reverse);
        EXPECT_EQ(kova.ui.attr_alert, c.alert);
        EXPECT_EQ(kova.ui.screen_rows, 25);
        EXPECT_EQ(kova.ui.screen_cols, 80);
    }
}

TEST(InitVideoTest, InitialAttributeIsTheOneUnderTheCursor) {
    test::TestPlatform test_platform({.initial_attribute = 0x1E});
    Platform platform = test_platform.platform();
    Kova kova(platform);
    test_platform.video.set_cursor_position(0, 3, 4);
    test_platform.video.scroll_up(0, 0x5A, 3, 4, 3, 4);
    init_video(kova);
    EXPECT_EQ(kova.ui.attr_initial, 0x5A);
}

TEST_F(ScreenTest, CursorVisibilityIsBitFiveOfTheStartScanLine) {
    Video::Cursor before = video().cursor();
    cursor_hide(kova);
    EXPECT_EQ(cursor_visible(kova), 0);
    EXPECT_EQ(video().cursor().start_line, before.start_line | 0x20);
    cursor_hide(kova);
    EXPECT_EQ(cursor_visible(kova), 0);
    cursor_show(kova);
    EXPECT_EQ(cursor_visible(kova), 1);
    EXPECT_EQ(video().cursor().start_line, before.start_line);
    EXPECT_EQ(video().cursor().end_line, before.end_line);
}

TEST_F(ScreenTest, WriteTextMovesAlongTheRow) {
    set_cursor(kova, 20, 13);
    write_text(kova, "Esc=Cancel", 0x4F);
    EXPECT_EQ(screen_text(video(), 20, 13, 10), "Esc=Cancel");
    for (int column = 13; column <= 22; ++column) {
        EXPECT_EQ(video().attribute_at(20, column), 0x4F) << column;
    }
    EXPECT_EQ(video().character_at(20, 23), ' ');
    EXPECT_EQ(video().attribute_at(20, 23), 0x07);
    EXPECT_EQ(video().cursor().row, 20);
    EXPECT_EQ(video().cursor().column, 23);
}

TEST_F(ScreenTest, WriteTextOfAnEmptyTextDoesNothing) {
    test::fill_screen_pattern(video());
    std::vector<uint8_t> before = screen_cells(video(), 0, 0, 24, 79);
    set_cursor(kova, 7, 9);
    write_text(kova, "", 0x70);
    EXPECT_EQ(screen_cells(video(), 0, 0, 24, 79), before);
    EXPECT_EQ(video().cursor().row, 7);
    EXPECT_EQ(video().cursor().column, 9);
}

TEST_F(ScreenTest, WriteTextShowsControlCharactersAsGlyphs) {
    set_cursor(kova, 2, 0);
    write_text(kova, "\x07\r\n\xCD", 0x07);
    EXPECT_EQ(screen_text(video(), 2, 0, 4), "\x07\r\n\xCD");
    EXPECT_EQ(test_platform.display.bells, 0);
}

TEST_F(ScreenTest, WriteCharLeavesTheCursorAndIgnoresNul) {
    set_cursor(kova, 5, 6);
    write_char(kova, 'Q', 0x4F);
    write_char(kova, 0, 0x70);
    EXPECT_EQ(video().character_at(5, 6), 'Q');
    EXPECT_EQ(video().attribute_at(5, 6), 0x4F);
    EXPECT_EQ(video().cursor().column, 6);
}

TEST_F(ScreenTest, ClearWindowBlanksOnlyTheRectangle) {
    test::fill_screen_pattern(video());
    std::vector<uint8_t> before = screen_cells(video(), 0, 0, 24, 79);
    set_cursor(kova, 1, 1);
    clear_window(kova, 4, 9, 14, 69, 0x1F);
    EXPECT_TRUE(screen_filled(video(), 4, 9, 14, 69, ' ', 0x1F));
    EXPECT_EQ(changed_outside(before, 4, 9, 14, 69), 0);
    EXPECT_EQ(video().cursor().row, 1);
    EXPECT_EQ(video().cursor().column, 1);
}

}  // namespace
}  // namespace kova
