#include "screen/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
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
namespace keys = test::keys;

class DialogsTest : public test::ScreenKitTest {
  protected:
    // Checks the open dialog's window and lines (an action run while the dialog waits).
    void expect_dialog_window(const std::string& first_line, const std::string& key_line,
                              int key_row) {
        uint8_t alert = screen.attr_alert;
        EXPECT_EQ(video().character_at(10, 8), 0xC9);
        EXPECT_EQ(video().character_at(22, 69), 0xBC);
        EXPECT_EQ(video().attribute_at(10, 8), alert);
        EXPECT_EQ(screen_text(video(), 11, 13, first_line.size()), first_line);
        EXPECT_EQ(video().attribute_at(11, 13), alert);
        EXPECT_EQ(screen_text(video(), key_row, 13, key_line.size()), key_line);
        EXPECT_EQ(video().attribute_at(key_row, 13), alert);
        EXPECT_TRUE(screen_filled(video(), 16, 9, 17, 68, ' ', alert));
    }
};

TEST_F(DialogsTest, ShowBlockWritesEveryLineAtItsPlace) {
    show_block(screen, msg_keys_exit, 0x4F);
    EXPECT_EQ(screen_text(video(), 18, 13, 18), "Press ESC to exit.");
    EXPECT_EQ(screen_text(video(), 20, 13, 10), "Esc=Cancel");
    for (auto [row, first, last] : {std::tuple{18, 13, 30}, {20, 13, 22}}) {
        for (int column = first; column <= last; ++column) {
            EXPECT_EQ(video().attribute_at(row, column), 0x4F) << row << "," << column;
        }
        EXPECT_EQ(video().attribute_at(row, last + 1), 0x07);
        EXPECT_EQ(video().attribute_at(row, first - 1), 0x07);
    }
    // The cursor stays behind the last text written.
    EXPECT_EQ(video().cursor().row, 20);
    EXPECT_EQ(video().cursor().column, 23);
}

TEST_F(DialogsTest, ShowBlockStopsAtTheEndEntry) {
    const MessageLine only_end[] = {{0xFF, 0xFF, {}}, {3, 3, "never"}};
    const MessageLine one_line[] = {{2, 4, "shown"}, {0xFF, 0xFF, {}}, {3, 3, "never"}};
    test::fill_screen_pattern(video());
    std::vector<uint8_t> before = screen_cells(video(), 0, 0, 24, 79);
    set_cursor(screen, 7, 7);
    show_block(screen, only_end, 0x70);
    EXPECT_EQ(screen_cells(video(), 0, 0, 24, 79), before);
    EXPECT_EQ(video().cursor().row, 7);
    EXPECT_EQ(video().cursor().column, 7);

    show_block(screen, one_line, 0x70);
    EXPECT_EQ(screen_text(video(), 2, 4, 5), "shown");
    EXPECT_EQ(screen_cells(video(), 3, 0, 24, 79), screen_cells_of(before, 3, 0, 24, 79));
}

TEST_F(DialogsTest, WaitEnterOrEscBeepsAtEveryOtherKey) {
    keyboard().script({keys::lower_a, keys::f5, keys::up, keys::ctrl_c, keys::space, keys::esc});
    EXPECT_EQ(wait_enter_or_esc(screen), 27);
    EXPECT_EQ(bells(), 5);

    // Only the character counts: keypad Enter ends the wait like Enter.
    keyboard().script({keys::keypad_enter});
    EXPECT_EQ(wait_enter_or_esc(screen), 13);
    EXPECT_EQ(bells(), 5);
}

TEST_F(DialogsTest, MessageDialogAnswersWithTheClosingKey) {
    for (auto [key, answer] : {std::pair{keys::esc, 27}, {keys::enter, 13}}) {
        keyboard().script({keys::lower_b, keys::f9, keys::page_up, keys::ctrl_c, key});
        int bells_before = bells();
        EXPECT_EQ(message_dialog(screen, msg_checksum_error), answer);
        EXPECT_EQ(bells() - bells_before, 4);
    }
}

TEST_F(DialogsTest, MessageDialogShowsTheBlockAndGivesBackTheScreen) {
    test::fill_screen_pattern(video());
    std::vector<uint8_t> before = screen_cells(video(), 0, 0, 24, 79);
    uint8_t start_line = video().cursor().start_line;
    keyboard().script(keys::esc, [&] {
        expect_dialog_window("An error occurred while trying to access the target",
                             "Enter  Esc=Cancel", 21);
        EXPECT_EQ(cursor_visible(screen), 0);
    });
    EXPECT_EQ(message_dialog(screen, msg_drive_access_error), 27);

    EXPECT_EQ(screen_cells(video(), 10, 8, 22, 69), screen_cells_of(before, 10, 8, 22, 69));
    // The status line stays blank; everything else is as it was.
    EXPECT_TRUE(screen_filled(video(), 23, 3, 23, 63, ' ', screen.attr_normal));
    std::vector<uint8_t> after = screen_cells(video(), 0, 0, 24, 79);
    for (int column = 3; column <= 63; ++column) {
        std::size_t at = (23 * 80 + column) * 2;
        after[at] = before[at];
        after[at + 1] = before[at + 1];
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(cursor_visible(screen), 1);
    EXPECT_EQ(video().cursor().start_line, start_line);
}

TEST_F(DialogsTest, MessageDialogLeavesAHiddenCursorHidden) {
    cursor_hide(screen);
    uint8_t start_line = video().cursor().start_line;
    keyboard().script({keys::enter});
    EXPECT_EQ(message_dialog(screen, msg_low_density_warning), 13);
    EXPECT_EQ(cursor_visible(screen), 0);
    EXPECT_EQ(video().cursor().start_line, start_line);
}

TEST_F(DialogsTest, EscOnlyDialogIgnoresEnter) {
    cursor_hide(screen);
    keyboard().script({keys::enter, keys::keypad_enter, keys::lower_a});
    keyboard().script(keys::esc, [&] {
        expect_dialog_window("You cannot download this diskette image because there",
                             "Press ESC to exit.", 18);
        EXPECT_EQ(screen_text(video(), 20, 13, 10), "Esc=Cancel");
        EXPECT_EQ(cursor_visible(screen), 0);
    });
    esc_only_dialog(screen, msg_no_compatible_drive);
    EXPECT_EQ(bells(), 3);
    EXPECT_EQ(keyboard().keys_left(), 0u);
    EXPECT_EQ(cursor_visible(screen), 1);
    // Nothing under the alert was kept: it stays on the screen.
    EXPECT_EQ(video().character_at(10, 8), 0xC9);
}

TEST_F(DialogsTest, EscOnlyDialogShowsTheCursorWhateverItWas) {
    keyboard().script({keys::esc});
    esc_only_dialog(screen, msg_no_archive_files);
    EXPECT_EQ(cursor_visible(screen), 1);
    EXPECT_EQ(screen_text(video(), 12, 13, 52),
              "KOVA operates only on the archive files found in the");
}

}  // namespace
}  // namespace kova
