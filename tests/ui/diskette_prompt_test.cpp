// Whole runs through the diskette prompt: the drive chosen from the CMOS drive types for every
// media type, the A and B keys, the low-density warning, the no-compatible-drive alert, the
// prompt's screens in both layouts, single-file mode and printing the label.

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/scenario.h"

namespace kova::test {
namespace {

using namespace keys;

constexpr MediaType k360 = 1;
constexpr MediaType k1440 = 4;

// What the drive rules give a drive type for a media type.
enum class Fit { no, yes, warn };

Fit table_cell(unsigned drive_type, MediaType media) {
    static const char* const rows[] = {
        // media 1 2 3 4 5 6 7
        "NNNNNNN",  // 0 no drive
        "YNNNNNN",  // 1 360K
        "WYNNNNN",  // 2 1.2M
        "NNYWNNN",  // 3 720K
        "NNWYNNN",  // 4 1.44M
        "NNWWNNN",  // 5 and up
    };
    char cell = rows[drive_type][media - 1];
    return cell == 'N' ? Fit::no : cell == 'Y' ? Fit::yes : Fit::warn;
}

// The letter at row 19 on the X of "[X]": the second box line is "<name> diskette in drive
// [X]." from column 24.
int letter_column(MediaType media) {
    return 24 + static_cast<int>(media_name(media).size()) + 20;
}

class DriveChoiceTest : public Scenario {
  protected:
    void prepare(uint8_t type_a, uint8_t type_b, MediaType media, Member member = {}) {
        set_drives(type_a, type_b);
        member.type = media;
        add_set({member});
        stack_blanks(0, media);
        stack_blanks(1, media);
    }
    std::vector<uint8_t> image() { return data_image(members_[0], 1); }
};

struct Cell {
    uint8_t drive_type;
    MediaType media;
};

std::vector<Cell> every_cell() {
    std::vector<Cell> cells;
    for (uint8_t drive_type = 0; drive_type <= 5; ++drive_type) {
        for (MediaType media = 1; media <= 7; ++media) {
            cells.push_back({drive_type, media});
        }
    }
    return cells;
}

std::string cell_name(const ::testing::TestParamInfo<Cell>& info) {
    return "drive" + std::to_string(info.param.drive_type) + "_media" +
           std::to_string(info.param.media);
}

class AutomaticChoiceTest : public DriveChoiceTest, public ::testing::WithParamInterface<Cell> {};

// Drive A: of the cell's type alone: the prompt takes it by itself, with the warning on Enter
// where the rules ask for it, or ends with the alert over the label panel.
TEST_P(AutomaticChoiceTest, DriveAAloneAgainstTheImage) {
    const Cell cell = GetParam();
    const Fit fit = table_cell(cell.drive_type, cell.media);
    Member member;
    member.label_text = "LABEL OF THE DISKETTE";
    prepare(cell.drive_type, drive_type_none, cell.media, member);
    ScreenShot shot;
    keys({enter, enter});
    if (fit == Fit::no) {
        keys({enter});  // only Esc closes the alert
        key_with_shot(esc, shot);
        EXPECT_EQ(run(), 1);
        expect_frame(shot, 10, 8, 22, 69, attr_alert);
        expect_text(shot, 11, 13, "You cannot download this diskette image because there",
                    attr_alert);
        expect_text(shot, 18, 13, "Press ESC to exit.", attr_alert);
        const int panel_top = cell.media == 3 || cell.media == 4 ? 4 : 5;
        expect_text(shot, panel_top, 9, "LABEL OF THE DISKETTE", attr_reverse);
        EXPECT_TRUE(shot.all_attribute(panel_top, 8, 9, 69, attr_reverse));
        EXPECT_EQ(bells(), 1);
        EXPECT_TRUE(diskettes(0).empty());
        return;
    }
    key_with_shot(enter, shot);
    ScreenShot warning;
    if (fit == Fit::warn) {
        key_with_shot(enter, warning);
    }
    // A 720 Kbyte drive cannot read a 1.44 Mbyte diskette: the identification gives up.
    const bool readable = !(cell.drive_type == 3 && cell.media == 4);
    EXPECT_EQ(run(), readable ? 0 : 1);
    EXPECT_EQ(shot.character(19, letter_column(cell.media)), 'A');
    if (fit == Fit::warn) {
        expect_text(warning, 11, 13, "Downloading a low density diskette in a high density",
                    attr_alert);
    }
    if (readable) {
        std::vector<std::vector<uint8_t>> written = diskettes(0);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_TRUE(written[0] == image());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCell, AutomaticChoiceTest, ::testing::ValuesIn(every_cell()),
                         cell_name);

class DriveKeyTest : public DriveChoiceTest, public ::testing::WithParamInterface<Cell> {};

std::vector<Cell> cells_with_a_native_drive() {
    std::vector<Cell> cells;
    for (const Cell& cell : every_cell()) {
        if (cell.media <= 4) {
            cells.push_back(cell);
        }
    }
    return cells;
}

// A: takes the image natively and is chosen; then B of the cell's type is asked for with the
// B key: it beeps, is taken, or is taken after the warning, and Enter then asks nothing more.
TEST_P(DriveKeyTest, TheBKeyAgainstTheImage) {
    const Cell cell = GetParam();
    const Fit fit = table_cell(cell.drive_type, cell.media);
    prepare(static_cast<uint8_t>(cell.media), cell.drive_type, cell.media);
    ScreenShot before, after;
    keys({enter, enter});
    key_with_shot(cell.drive_type % 2 == 0 ? lower_b : upper_b, before);
    if (fit == Fit::warn) {
        keys({enter});
    }
    key_with_shot(enter, after);
    const bool readable = !(cell.drive_type == 3 && cell.media == 4);
    EXPECT_EQ(run(), fit == Fit::no || readable ? 0 : 1);
    const int column = letter_column(cell.media);
    EXPECT_EQ(before.character(19, column), 'A');
    EXPECT_EQ(after.character(19, column), fit == Fit::no ? 'A' : 'B');
    EXPECT_EQ(after.attribute(19, column), attr_reverse);
    EXPECT_EQ(bells(), fit == Fit::no ? 1 : 0);
    // The status line, blanked by the warning, is there again.
    expect_text(after, 23, 3, "Enter  Esc=Cancel  F5=Print Label" + std::string(28, ' '),
                attr_normal);
    if (fit == Fit::no) {
        ASSERT_EQ(diskettes(0).size(), 1u);
        EXPECT_TRUE(diskettes(0)[0] == image());
    } else if (readable) {
        ASSERT_EQ(diskettes(1).size(), 1u);
        EXPECT_TRUE(diskettes(1)[0] == image());
        EXPECT_TRUE(diskettes(0).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(MediaOneToFour, DriveKeyTest,
                         ::testing::ValuesIn(cells_with_a_native_drive()), cell_name);

TEST_F(DriveChoiceTest, EscInTheLowDensityWarningCancels) {
    prepare(drive_type_1200k, drive_type_none, k360);
    keys({enter, enter, enter, esc});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(final_message(), incomplete);
    EXPECT_TRUE(diskettes(0).empty());
}

TEST_F(DriveChoiceTest, AcceptingTheWarningForTheAKeyAsksNoMoreOnEnter) {
    // 720 Kbyte image: A: 1.44M is chosen; B: 720K is taken with B, then A again with the
    // warning accepted.
    prepare(drive_type_1440k, drive_type_720k, 3);
    ScreenShot after;
    keys({enter, enter, upper_b, lower_a, enter});
    key_with_shot(enter, after);  // no second warning
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(after.character(19, letter_column(3)), 'A');
    expect_text(after, 23, 3, "Enter  Esc=Cancel  F5=Print Label" + std::string(28, ' '),
                attr_normal);
    ASSERT_EQ(diskettes(0).size(), 1u);
    EXPECT_TRUE(diskettes(0)[0] == image());
}

TEST_F(DriveChoiceTest, KeysTypedAheadAreThrownAway) {
    prepare(drive_type_360k, drive_type_none, k360);
    cmos_.before_read = [this] { test_.keyboard.type_ahead({lower_x, esc, upper_b}); };
    keys({enter, enter, enter});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(bells(), 0);
}

// The screens of the prompt, cell by cell.
struct Layout {
    const char* name;
    MediaType media;
    int heading_row;
    int panel_top;
    int panel_bottom;
    int letter_column;
};

class PromptLayoutTest : public DriveChoiceTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(PromptLayoutTest, LabelPanelHeadingDriveBoxAndLetter) {
    const Layout& layout = GetParam();
    Member member;
    member.label_text = "First line of the label\nSecond line\n\nFourth line";
    prepare(static_cast<uint8_t>(layout.media), drive_type_none, layout.media, member);
    ScreenShot shot;
    keys({enter, enter});
    key_with_shot(esc, shot);
    EXPECT_EQ(run(), 1);

    const std::string heading = "The label on diskette #1 should appear exactly as follows:";
    const std::string lines[] = {"First line of the label", "Second line", "", "Fourth line"};
    for (int row = 3; row <= 15; ++row) {
        for (int column = 3; column <= 77; ++column) {
            const bool in_panel = row >= layout.panel_top && row <= layout.panel_bottom &&
                                  column >= 8 && column <= 69;
            char expected = ' ';
            const int line = row - layout.panel_top;
            if (in_panel && column >= 9 && line < 4 &&
                column - 9 < static_cast<int>(lines[line].size())) {
                expected = lines[line][column - 9];
            } else if (row == layout.heading_row && column >= 8 &&
                       column - 8 < static_cast<int>(heading.size())) {
                expected = heading[column - 8];
            }
            EXPECT_EQ(shot.character(row, column), expected) << row << ", " << column;
            EXPECT_EQ(shot.attribute(row, column), in_panel ? attr_reverse : attr_normal)
                << row << ", " << column;
        }
    }
    expect_frame(shot, 16, 20, 21, 60, attr_reverse);
    const std::string second = std::string(media_name(layout.media)) + " diskette in drive [";
    const int column = layout.letter_column;
    expect_text(shot, 17, 21, std::string(39, ' '), attr_normal);
    expect_text(shot, 18, 21, "   To create diskette #1, insert a" + std::string(5, ' '),
                attr_normal);
    expect_text(shot, 19, 21, "   " + second, attr_normal);
    expect_text(shot, 19, column, "A", attr_reverse);
    expect_text(shot, 19, column + 1, "].", attr_normal);
    expect_text(shot, 20, 21, std::string(39, ' '), attr_normal);
    expect_text(shot, 23, 3, "Enter  Esc=Cancel  F5=Print Label" + std::string(28, ' '),
                attr_normal);
    EXPECT_FALSE(shot.cursor_hidden);
    EXPECT_EQ(shot.cursor.row, 19);
    EXPECT_EQ(shot.cursor.column, column);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, PromptLayoutTest,
                         ::testing::Values(Layout{"FiveAndAQuarterInch", k360, 4, 5, 12, 53},
                                           Layout{"ThreeAndAHalfInch", k1440, 3, 4, 14, 54}),
                         case_name<Layout>);

TEST_F(DriveChoiceTest, ProgressLinesInTheDriveBoxAndAReverseBlockAfterwards) {
    set_drives(drive_type_360k, drive_type_none);
    add_set({Member{}, Member{}});
    stack_blanks(0, k360);
    shoot_at_prompts();
    ScreenShot first, during;
    disk_.before_track_write = [&](uint16_t cylinder, uint16_t head) {
        if (disk_.track_writes == 1) {
            first = screen();
        } else if (cylinder == 12 && head == 1) {
            during = screen();
        }
    };
    keys({enter, enter, enter, esc});
    EXPECT_EQ(run(), 1);
    expect_frame(during, 16, 20, 21, 60, attr_reverse);
    expect_text(during, 18, 21, "  Transferring diskette #1 of 2...     ", attr_normal);
    expect_text(during, 19, 21, std::string(8, ' ') + "cylinder 12 - head 1" + std::string(11, ' '),
                attr_normal);
    expect_text(first, 19, 29, "cylinder  0 - head 0", attr_normal);
    expect_text(during, 4, 8,
                "The label on diskette #1 should appear exactly as follows:", attr_normal);
    EXPECT_TRUE(during.blank(23, 3, 23, 63));
    ASSERT_EQ(prompt_starts_.size(), 2u);
    EXPECT_TRUE(prompt_starts_[1].blank(16, 20, 21, 60));
    EXPECT_TRUE(prompt_starts_[1].all_attribute(16, 20, 21, 60, attr_reverse));
}

TEST_F(DriveChoiceTest, SingleFileModeAsksNothingEvenWhereAWarningWouldBeDue) {
    set_drives(drive_type_1200k, drive_type_none);
    add_set({Member{}, Member{}, Member{}});
    stack_blanks(0, k360);
    ScreenShot during;
    disk_.before_track_write = [&](uint16_t, uint16_t) {
        if (disk_.track_writes == 1) {
            during = screen();
        }
    };
    EXPECT_EQ(run({"/F:PROJECT._02"}), 0);
    EXPECT_EQ(final_message(), complete);
    EXPECT_EQ(test_.keyboard.keys_read(), 0u);
    expect_text(during, 4, 8,
                "The label on diskette #2 should appear exactly as follows:", attr_normal);
    ASSERT_EQ(diskettes(0).size(), 1u);
    EXPECT_TRUE(diskettes(0)[0] == data_image(members_[1], 2));
}

struct PrintCase {
    const char* name;
    std::string label;
    std::string printed;
};

class PrintAtPromptTest : public DriveChoiceTest,
                          public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintAtPromptTest, F5SendsTheLabelText) {
    Member member;
    member.label_text = GetParam().label;
    prepare(drive_type_360k, drive_type_none, k360, member);
    keys({enter, enter, f5, esc});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(printed(), GetParam().printed);
    EXPECT_EQ(bells(), 0);
}

std::string crlf(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\r\n";
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, PrintAtPromptTest,
    ::testing::Values(PrintCase{"Empty", "", crlf(9)}, PrintCase{"Abc", "abc", "abc" + crlf(9)},
                      PrintCase{"ThreeLines", "a\nb\nc\n", "a\r\nb\r\nc\r\n" + crlf(6)},
                      PrintCase{"TenLines", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n",
                                "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n" + crlf(1)}),
    case_name<PrintCase>);

TEST_F(DriveChoiceTest, PrintingTwiceThenAPrinterNotReadyOrNotThereOnlyBeeps) {
    prepare(drive_type_360k, drive_type_none, k360);
    ScreenShot before, after;
    keys({enter, enter});
    key_with_shot(f5, before);
    keys({f5});
    test_.keyboard.script(f5, [this] { test_.printer.status_byte = 0xD0; });
    test_.keyboard.script(f5, [this] {
        test_.printer.status_byte = 0x90;
        test_.printer.device_opens = false;
    });
    key_with_shot(esc, after);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(printed(), "Disk label" + crlf(9) + "Disk label" + crlf(9));
    EXPECT_EQ(bells(), 2);
    EXPECT_TRUE(before.same_cells(after));
}

TEST_F(DriveChoiceTest, F5AtTheLabelPromptPrintsTheLabelImagesText) {
    Member member;
    member.with_label_image = true;
    member.label_image_text = "LASER";
    prepare(drive_type_360k, drive_type_none, k360, member);
    keys({enter, enter, enter, enter, f5, esc});
    EXPECT_EQ(run({"/L"}), 1);
    EXPECT_EQ(printed(), "LASER" + crlf(9));
}

}  // namespace
}  // namespace kova::test
