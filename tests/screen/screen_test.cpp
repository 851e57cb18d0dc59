#include "screen/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "screen/screen_kit.h"
#include "tests/screen/screen_fixture.h"

namespace kova {
namespace {

using test::screen_cells;
using test::screen_cells_of;
using test::screen_filled;
using test::screen_text;

// Forwards to the test screen and keeps every byte sent through DOS console output.
class ConsoleRecorder : public Video {
  public:
    explicit ConsoleRecorder(Video& video) : video_(video) {}
    std::vector<uint8_t> output;

    Mode get_mode() override { return video_.get_mode(); }
    void set_cursor_type(uint8_t start, uint8_t end) override {
        video_.set_cursor_type(start, end);
    }
    void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) override {
        video_.set_cursor_position(page, row, column);
    }
    Cursor get_cursor(uint8_t page) override { return video_.get_cursor(page); }
    void scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                   uint8_t right) override {
        video_.scroll_up(lines, attribute, top, left, bottom, right);
    }
    CharAttr read_char_attr(uint8_t page) override { return video_.read_char_attr(page); }
    void write_char_attr(uint8_t page, uint8_t character, uint8_t attribute,
                         uint16_t count) override {
        video_.write_char_attr(page, character, attribute, count);
    }
    uint8_t ega_information(uint8_t bl) override { return video_.ega_information(bl); }
    uint8_t font_rows_minus_one() override { return video_.font_rows_minus_one(); }
    std::span<uint8_t> text_buffer(uint16_t segment) override {
        return video_.text_buffer(segment);
    }
    void console_output(uint8_t character) override {
        output.push_back(character);
        video_.console_output(character);
    }

  private:
    Video& video_;
};

class ScreenTest : public test::ScreenKitTest {
  protected:
    // The bytes that console_write sends to DOS console output for `text`.
    std::vector<uint8_t> console_output_of(std::string_view text) {
        ConsoleRecorder recorder(video());
        Screen recording(recorder, keyboard());
        init_video(recording);
        console_write(recording, text);
        return recorder.output;
    }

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
        Screen screen(test_platform.video, test_platform.keyboard);
        init_video(screen);
        EXPECT_EQ(screen.video_segment.segment, c.segment);
        EXPECT_EQ(screen.video_segment.offset, 0);
        EXPECT_EQ(screen.attr_normal, c.normal);
        EXPECT_EQ(screen.attr_reverse, c.reverse);
        EXPECT_EQ(screen.attr_alert, c.alert);
        EXPECT_EQ(screen.screen_rows, 25);
        EXPECT_EQ(screen.screen_cols, 80);
    }
}

TEST(InitVideoTest, InitialAttributeIsTheOneUnderTheCursor) {
    test::TestPlatform test_platform({.initial_attribute = 0x1E});
    Screen screen(test_platform.video, test_platform.keyboard);
    test_platform.video.set_cursor_position(0, 3, 4);
    test_platform.video.scroll_up(0, 0x5A, 3, 4, 3, 4);
    init_video(screen);
    EXPECT_EQ(screen.attr_initial, 0x5A);
}

TEST_F(ScreenTest, CursorVisibilityIsBitFiveOfTheStartScanLine) {
    Video::Cursor before = video().cursor();
    cursor_hide(screen);
    EXPECT_EQ(cursor_visible(screen), 0);
    EXPECT_EQ(video().cursor().start_line, before.start_line | 0x20);
    cursor_hide(screen);
    EXPECT_EQ(cursor_visible(screen), 0);
    cursor_show(screen);
    EXPECT_EQ(cursor_visible(screen), 1);
    EXPECT_EQ(video().cursor().start_line, before.start_line);
    EXPECT_EQ(video().cursor().end_line, before.end_line);
}

TEST_F(ScreenTest, WriteTextMovesAlongTheRow) {
    set_cursor(screen, 20, 13);
    write_text(screen, "Esc=Cancel", 0x4F);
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
    set_cursor(screen, 7, 9);
    write_text(screen, "", 0x70);
    EXPECT_EQ(screen_cells(video(), 0, 0, 24, 79), before);
    EXPECT_EQ(video().cursor().row, 7);
    EXPECT_EQ(video().cursor().column, 9);
}

TEST_F(ScreenTest, WriteTextShowsControlCharactersAsGlyphs) {
    set_cursor(screen, 2, 0);
    write_text(screen, "\x07\r\n\xCD", 0x07);
    EXPECT_EQ(screen_text(video(), 2, 0, 4), "\x07\r\n\xCD");
    EXPECT_EQ(test_platform.display.bells, 0);
}

TEST_F(ScreenTest, WriteCharLeavesTheCursorAndIgnoresNul) {
    set_cursor(screen, 5, 6);
    write_char(screen, 'Q', 0x4F);
    write_char(screen, 0, 0x70);
    EXPECT_EQ(video().character_at(5, 6), 'Q');
    EXPECT_EQ(video().attribute_at(5, 6), 0x4F);
    EXPECT_EQ(video().cursor().column, 6);
}

TEST_F(ScreenTest, ClearWindowBlanksOnlyTheRectangle) {
    test::fill_screen_pattern(video());
    std::vector<uint8_t> before = screen_cells(video(), 0, 0, 24, 79);
    set_cursor(screen, 1, 1);
    clear_window(screen, {4, 9, 14, 69}, 0x1F);
    EXPECT_TRUE(screen_filled(video(), 4, 9, 14, 69, ' ', 0x1F));
    EXPECT_EQ(changed_outside(before, 4, 9, 14, 69), 0);
    EXPECT_EQ(video().cursor().row, 1);
    EXPECT_EQ(video().cursor().column, 1);
}

TEST_F(ScreenTest, DrawBoxWritesOnlyTheFrame) {
    test::fill_screen_pattern(video());
    std::vector<uint8_t> before = screen_cells(video(), 0, 0, 24, 79);
    draw_box(screen, {10, 8, 22, 69}, 0x4F);
    EXPECT_EQ(video().character_at(10, 8), 0xC9);
    EXPECT_EQ(video().character_at(10, 69), 0xBB);
    EXPECT_EQ(video().character_at(22, 8), 0xC8);
    EXPECT_EQ(video().character_at(22, 69), 0xBC);
    EXPECT_TRUE(screen_filled(video(), 10, 9, 10, 68, 0xCD, 0x4F));
    EXPECT_TRUE(screen_filled(video(), 22, 9, 22, 68, 0xCD, 0x4F));
    EXPECT_TRUE(screen_filled(video(), 11, 8, 21, 8, 0xBA, 0x4F));
    EXPECT_TRUE(screen_filled(video(), 11, 69, 21, 69, 0xBA, 0x4F));
    for (auto [row, column] : {std::pair{10, 8}, {10, 69}, {22, 8}, {22, 69}}) {
        EXPECT_EQ(video().attribute_at(row, column), 0x4F);
    }
    // The inside and everything around the frame are untouched.
    EXPECT_EQ(screen_cells(video(), 11, 9, 21, 68), screen_cells_of(before, 11, 9, 21, 68));
    EXPECT_EQ(changed_outside(before, 10, 8, 22, 69), 0);
}

TEST_F(ScreenTest, DrawBoxOfTheWholeScreenAndOfTheSmallestBox) {
    draw_box(screen, {0, 0, 24, 79}, 0x1F);
    EXPECT_EQ(video().character_at(0, 0), 0xC9);
    EXPECT_EQ(video().character_at(24, 79), 0xBC);
    EXPECT_TRUE(screen_filled(video(), 1, 79, 23, 79, 0xBA, 0x1F));
    EXPECT_TRUE(screen_filled(video(), 1, 1, 23, 78, ' ', 0x07));

    draw_box(screen, {3, 3, 4, 4}, 0x70);
    EXPECT_EQ(screen_text(video(), 3, 3, 2), "\xC9\xBB");
    EXPECT_EQ(screen_text(video(), 4, 3, 2), "\xC8\xBC");
}

TEST_F(ScreenTest, RestoreWindowGivesBackTheSavedRectangle) {
    test::fill_screen_pattern(video());
    std::vector<uint8_t> before = screen_cells(video(), 0, 0, 24, 79);
    SavedWindow saved = save_window(screen, {10, 8, 22, 69});
    EXPECT_EQ(saved.size(), 2u * 62 * 13);
    EXPECT_EQ(saved, screen_cells(video(), 10, 8, 22, 69));

    clear_window(screen, {0, 0, 24, 79}, 0x4F);
    draw_box(screen, {10, 8, 22, 69}, 0x4F);
    restore_window(screen, {10, 8, 22, 69}, std::move(saved));
    EXPECT_EQ(screen_cells(video(), 10, 8, 22, 69), screen_cells_of(before, 10, 8, 22, 69));
    // Nothing outside the rectangle is restored.
    EXPECT_TRUE(screen_filled(video(), 0, 0, 9, 79, ' ', 0x4F));
    EXPECT_TRUE(screen_filled(video(), 11, 70, 21, 79, ' ', 0x4F));
    EXPECT_EQ(video().character_at(23, 8), ' ');
}

TEST_F(ScreenTest, SaveWindowOfTheWholeScreen) {
    test::fill_screen_pattern(video());
    SavedWindow saved = save_window(screen, {0, 0, 24, 79});
    EXPECT_EQ(saved.size(), 4000u);
    std::vector<uint8_t> before(video().cells().begin(), video().cells().end());
    EXPECT_EQ(saved, before);
    clear_window(screen, {0, 0, 24, 79}, 0x07);
    restore_window(screen, {0, 0, 24, 79}, std::move(saved));
    EXPECT_EQ(screen_cells(video(), 0, 0, 24, 79), before);
}

TEST_F(ScreenTest, ConsoleWritePutsCarriageReturnBeforeLineFeed) {
    struct Case {
        std::string_view text;
        std::vector<uint8_t> output;
    };
    const Case cases[] = {
        {"a\nb", {'a', 0x0D, 0x0A, 'b'}},
        {"", {}},
        {"\n\n", {0x0D, 0x0A, 0x0D, 0x0A}},
        {"x\ry", {'x', 0x0D, 'y'}},
        {std::string_view("ab\0cd", 5), {'a', 'b'}},  // the text ends at its NUL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(console_output_of(c.text), c.output);
    }
}

TEST_F(ScreenTest, ConsoleWriteKeepsTheAttributeOfTheClearedCells) {
    clear_window(screen, {5, 0, 6, 79}, 0x1F);
    set_cursor(screen, 5, 10);
    console_write(screen, "KOVA:\nok");
    EXPECT_EQ(screen_text(video(), 5, 10, 5), "KOVA:");
    EXPECT_EQ(screen_text(video(), 6, 0, 2), "ok");
    EXPECT_EQ(video().attribute_at(5, 10), 0x1F);
    EXPECT_EQ(video().attribute_at(6, 1), 0x1F);
    EXPECT_EQ(video().cursor().row, 6);
    EXPECT_EQ(video().cursor().column, 2);
}

TEST_F(ScreenTest, BeepSoundsTheBellAndLeavesTheScreen) {
    test::fill_screen_pattern(video());
    std::vector<uint8_t> before = screen_cells(video(), 0, 0, 24, 79);
    set_cursor(screen, 12, 40);
    beep(screen);
    EXPECT_EQ(bells(), 1);
    EXPECT_EQ(screen_cells(video(), 0, 0, 24, 79), before);
    EXPECT_EQ(video().cursor().row, 12);
    EXPECT_EQ(video().cursor().column, 40);
}

// The panel's window in these cases: rows 5 to 8, columns 9 to 13 (4 rows of 5 cells).
TEST_F(ScreenTest, TextPanelCutsPadsAndStopsAtTheWindow) {
    struct Case {
        const char* what;
        std::string_view text;
        std::array<const char*, 4> rows;
    };
    const Case cases[] = {
        {"empty text", "", {"     ", "     ", "     ", "     "}},
        {"line as wide as the window", "abcde\nfg", {"abcde", "fg   ", "     ", "     "}},
        {"line one wider", "abcdef\nxy", {"abcde", "xy   ", "     ", "     "}},
        {"much longer line", "abcdefghijkl\nxy\nz", {"abcde", "xy   ", "z    ", "     "}},
        {"two line feeds", "ab\n\ncd", {"ab   ", "     ", "cd   ", "     "}},
        {"more lines than rows", "1\n2\n3\n4\n5\n6", {"1    ", "2    ", "3    ", "4    "}},
        {"no final line feed", "ab\ncde", {"ab   ", "cde  ", "     ", "     "}},
        {"final line feed", "ab\n", {"ab   ", "     ", "     ", "     "}},
        {"long last line", "abcdefgh", {"abcde", "     ", "     ", "     "}},
        {"full last row", "1\n2\n3\nabcdefg", {"1    ", "2    ", "3    ", "abcde"}},
        {"carriage return is a glyph", "a\r\nb", {"a\r   ", "b    ", "     ", "     "}},
        {"ends at NUL", std::string_view("ab\0cd", 5), {"ab   ", "     ", "     ", "     "}},
        {"only line feeds", "\n\n\n\n\nx", {"     ", "     ", "     ", "     "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::fill_screen_pattern(video());
        std::vector<uint8_t> before = screen_cells(video(), 0, 0, 24, 79);
        set_cursor(screen, 2, 3);
        show_text_panel(screen, {5, 9, 8, 13}, c.text);
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(screen_text(video(), 5 + row, 9, 5), c.rows[row]) << "row " << 5 + row;
        }
        for (int row = 5; row <= 8; ++row) {
            for (int column = 9; column <= 13; ++column) {
                EXPECT_EQ(video().attribute_at(row, column), 0x70) << row << "," << column;
            }
        }
        EXPECT_EQ(changed_outside(before, 5, 9, 8, 13), 0);
        EXPECT_EQ(video().cursor().row, 2);
        EXPECT_EQ(video().cursor().column, 3);
    }
}

TEST_F(ScreenTest, TextPanelInTheLabelWindow) {
    std::string long_line(70, 'L');
    show_text_panel(screen, {4, 9, 14, 69}, "DISK 1 OF 2\n" + long_line + "\nend");
    EXPECT_EQ(screen_text(video(), 4, 9, 61), "DISK 1 OF 2" + std::string(50, ' '));
    EXPECT_EQ(screen_text(video(), 5, 9, 61), std::string(61, 'L'));
    EXPECT_EQ(screen_text(video(), 6, 9, 4), "end ");
    EXPECT_TRUE(screen_filled(video(), 7, 9, 14, 69, ' ', 0x70));
    EXPECT_EQ(video().character_at(5, 70), ' ');
    EXPECT_EQ(video().attribute_at(5, 70), 0x07);
}

TEST(TextPanelTest, MonochromeScreenUsesItsOwnBuffer) {
    test::TestPlatform test_platform({.monochrome = true, .ega_present = false});
    Screen screen(test_platform.video, test_platform.keyboard);
    init_video(screen);
    show_text_panel(screen, {5, 9, 6, 12}, "mono");
    draw_box(screen, {0, 0, 24, 79}, screen.attr_normal);
    EXPECT_EQ(screen_text(test_platform.video, 5, 9, 4), "mono");
    EXPECT_EQ(test_platform.video.attribute_at(5, 9), 0x70);
    EXPECT_EQ(test_platform.video.character_at(0, 0), 0xC9);
}

}  // namespace
}  // namespace kova
