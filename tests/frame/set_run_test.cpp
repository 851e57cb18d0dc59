// Whole runs over a set: all diskettes, selected diskettes with paging, missing members, drive
// failures and checksum errors.

#include <gtest/gtest.h>

#include "run/frame_state.h"
#include "run/kova.h"
#include "tests/support/case_name.h"
#include "tests/support/scenario.h"

namespace kova::test {
namespace {

using namespace keys;

constexpr MediaType k360 = 1;

class SetRunTest : public Scenario {
  protected:
    void SetUp() override {
        set_drives(drive_type_360k, drive_type_none);
        stack_blanks(0, k360);
        shoot_at_prompts();
    }

    // The number in the heading of a diskette prompt shot.
    static std::string prompt_heading(const ScreenShot& shot) { return shot.text(4, 8, 58); }
    static std::string heading_for(int number) {
        return "The label on diskette #" + std::to_string(number) +
               " should appear exactly as follows:";
    }

    bool holds_image(const std::vector<uint8_t>& diskette, int number) {
        return diskette == data_image(members_[number - 1], static_cast<uint8_t>(number));
    }

    // A 360 Kbyte diskette after invalidation: FATs and root directory zero but for the two
    // FAT starts.
    static bool invalidated(const std::vector<uint8_t>& diskette) {
        for (int sector = 1; sector <= 11; ++sector) {
            for (int i = 0; i < sector_bytes; ++i) {
                uint8_t expected = 0;
                if ((sector == 1 || sector == 3) && i < 3) {
                    expected = i == 0 ? 0xFD : 0xFF;
                }
                if (diskette[sector * sector_bytes + i] != expected) {
                    return false;
                }
            }
        }
        return true;
    }
};

TEST_F(SetRunTest, AllDiskettesOfAThreeDisketteSetInOrder) {
    add_set({Member{}, Member{}, Member{}});
    keys({enter, enter, enter, enter, enter});  // overview, summary, three prompts
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(final_message(), complete);
    ASSERT_EQ(prompt_starts_.size(), 3u);
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 3u);
    for (int number = 1; number <= 3; ++number) {
        EXPECT_TRUE(holds_image(written[number - 1], number)) << "diskette " << number;
    }
}

TEST_F(SetRunTest, PromptsInOrderAndSkipsAMissingMemberAnsweredWithEsc) {
    add_set({Member{}, Member{}, Member{}});
    test_.dos.remove(file_name(2));
    ScreenShot first, open_error, third;
    keys({enter, enter});
    key_with_shot(enter, first);
    key_with_shot(esc, open_error);
    key_with_shot(enter, third);
    // The loop goes on past the missing member, but the run cannot be complete without it.
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(final_message(), incomplete);
    EXPECT_EQ(prompt_heading(first), heading_for(1));
    expect_text(open_error, 11, 13, "An error occurred while trying to open/create the",
                attr_alert);
    EXPECT_EQ(prompt_heading(third), heading_for(3));
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(holds_image(written[0], 1));
    EXPECT_TRUE(holds_image(written[1], 3));
}

TEST_F(SetRunTest, TheLastMemberMissingEndsIncomplete) {
    add_set({Member{}, Member{}, Member{}});
    test_.dos.remove(file_name(3));
    keys({enter, enter, enter, enter, esc});  // Esc in the open-error dialog of diskette 3
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(final_message(), incomplete);
    EXPECT_EQ(diskettes(0).size(), 2u);
}

// The loop is bounded by the header read last, so a set of 3 whose second member says 2 wrote
// two diskettes and ended "complete": the third diskette the overview announced was never
// written.
TEST_F(SetRunTest, AMemberThatShrinksTheSetLeavesTheRunIncomplete) {
    Member shrinking;
    shrinking.disk_count_field = 2;
    add_set({Member{}, shrinking, Member{}});
    keys({enter, enter, enter, enter});  // overview, summary, two prompts
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(final_message(), incomplete);
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(holds_image(written[0], 1));
    EXPECT_TRUE(holds_image(written[1], 2));
}

TEST_F(SetRunTest, SelectedDiskettesPageAndWrapAndEndOnlyWithEsc) {
    add_set({Member{}, Member{}, Member{}});
    keys({down, enter});     // selected diskettes: no media summary
    keys({page_up,           // 1 -> 3
          enter,             // 3 written, then 1 follows the last
          keypad_page_down,  // 1 -> 2
          enter,             // 2 written
          page_down,         // 3 -> 1
          esc});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(final_message(), incomplete);
    EXPECT_EQ(prompt_starts_.size(), 6u);
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(holds_image(written[0], 3));
    EXPECT_TRUE(holds_image(written[1], 2));
}

TEST_F(SetRunTest, SelectedDiskettesShowTheNumbersPagedTo) {
    add_set({Member{}, Member{}, Member{}});
    ScreenShot shots[4];
    keys({down, enter});
    key_with_shot(page_up, shots[0]);    // at 1
    key_with_shot(page_down, shots[1]);  // at 3
    key_with_shot(page_down, shots[2]);  // at 1
    key_with_shot(esc, shots[3]);        // at 2
    EXPECT_EQ(run(), 1);
    const int expected[] = {1, 3, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(prompt_heading(shots[i]), heading_for(expected[i])) << "prompt " << i;
    }
    expect_text(shots[0], 23, 3, "Enter  Esc=Cancel  F5=Print Label  PgUp=Previous  PgDn=Next  ",
                attr_normal);
    EXPECT_TRUE(diskettes(0).empty());
}

TEST_F(SetRunTest, PagingOntoAMissingLastMemberEndsWithExitCodeTwo) {
    add_set({Member{}, Member{}, Member{}});
    test_.dos.remove(file_name(3));
    keys({down, enter, page_down, page_down, esc});  // 1 -> 2 -> 3, whose open is given up
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(final_message(), incomplete);
}

TEST_F(SetRunTest, PagingKeysOnlyBeepAmongAllDiskettes) {
    add_set({Member{}, Member{}});
    keys({enter, enter, page_up, page_down, esc});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(bells(), 2);
    EXPECT_EQ(prompt_starts_.size(), 1u);
}

struct DriveFailureCase {
    const char* name;
    uint16_t answer;  // to the drive access error
    int exit_code;
    std::size_t diskettes;
};

class DriveFailureTest : public SetRunTest,
                         public ::testing::WithParamInterface<DriveFailureCase> {};

TEST_P(DriveFailureTest, ATrackWriteFailingAtCylinderZeroHeadOne) {
    const DriveFailureCase& c = GetParam();
    add_set({Member{}});
    test_.disk.inject({FaultKind::track_write, 0, 0, 0, 1, 1});
    ScreenShot dialog;
    keys({enter, enter, enter});
    key_with_shot(c.answer, dialog);
    if (c.answer == enter) {
        keys({enter});  // the same diskette again, from the opening of its file
    }
    EXPECT_EQ(run(), c.exit_code);
    expect_text(dialog, 11, 13, "An error occurred while trying to access the target", attr_alert);
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), c.diskettes);
    EXPECT_TRUE(invalidated(written[0]));
    EXPECT_EQ(sectors_written(0), standard_360k_invalidation());
    // Only cylinder 0 head 0 was written; the failing write stopped the transfer.
    EXPECT_EQ(disk_.track_writes, c.answer == enter ? 2 + 80 : 2);
    if (c.answer == enter) {
        EXPECT_EQ(prompt_starts_.size(), 2u);
        EXPECT_EQ(test_.dos.opens.size(), 1u + 1u + 2u);  // start, summary, two opens
        EXPECT_TRUE(holds_image(written[1], 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, DriveFailureTest,
                         ::testing::Values(DriveFailureCase{"Enter", enter, 0, 2},
                                           DriveFailureCase{"Esc", esc, 1, 1}),
                         case_name<DriveFailureCase>);

struct ChecksumCase {
    const char* name;
    uint16_t answer;  // to the checksum error
    int exit_code;
    std::size_t diskettes;
};

class ChecksumErrorTest : public SetRunTest, public ::testing::WithParamInterface<ChecksumCase> {};

TEST_P(ChecksumErrorTest, AStoredChecksumThatDoesNotMatch) {
    const ChecksumCase& c = GetParam();
    Member bad;
    bad.bad_checksum = true;
    add_set({bad, Member{}});
    ScreenShot dialog;
    keys({enter, enter, enter});
    key_with_shot(c.answer, dialog);
    if (c.answer == enter) {
        keys({enter});  // diskette 2
    }
    EXPECT_EQ(run(), c.exit_code);
    expect_frame(dialog, 10, 8, 22, 69, attr_alert);
    expect_text(dialog, 12, 13, "A checksum error has occurred.  The diskette just", attr_alert);
    expect_text(dialog, 13, 13, "built is invalid (does not compare with the MASTER).", attr_alert);
    expect_text(dialog, 14, 13, "Contact your Network Support Group for assistance.", attr_alert);
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), c.diskettes);
    EXPECT_TRUE(invalidated(written[0]));
    EXPECT_EQ(sectors_written(0), standard_360k_invalidation());
    if (c.answer == enter) {
        EXPECT_TRUE(holds_image(written[1], 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ChecksumErrorTest,
                         // Enter goes on with diskette 2, but an invalid diskette 1 leaves
                         // the run incomplete.
                         ::testing::Values(ChecksumCase{"Enter", enter, 1, 2},
                                           ChecksumCase{"Esc", esc, 1, 1}),
                         case_name<ChecksumCase>);

TEST_F(SetRunTest, ABreakDuringCylinderFiveFinishesItAndInvalidatesTheDiskette) {
    add_set({Member{}});
    disk_.before_track_write = [](uint16_t cylinder, uint16_t head) {
        if (cylinder == 5 && head == 0) {
            abort_requested = 1;
        }
    };
    keys({enter, enter, enter});  // no dialog follows the break
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(final_message(), incomplete);
    EXPECT_EQ(disk_.track_writes, 12);
    EXPECT_EQ(disk_.track_reads, 12 + 1);  // and the invalidation's look at sector 0
    std::vector<std::vector<uint8_t>> written = diskettes(0);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(invalidated(written[0]));
    EXPECT_EQ(sectors_written(0), standard_360k_invalidation());
    const std::vector<uint8_t> image = data_image(members_[0], 1);
    const std::vector<uint8_t> blank = blank_diskette_image(k360);
    const std::size_t track = track_bytes_of(k360);
    // Cylinder 5 head 1 is there; cylinder 6 was never written.
    EXPECT_TRUE(std::equal(image.begin() + 11 * track, image.begin() + 12 * track,
                           written[0].begin() + 11 * track));
    EXPECT_TRUE(
        std::equal(blank.begin() + 12 * track, blank.end(), written[0].begin() + 12 * track));
}

}  // namespace
}  // namespace kova::test
