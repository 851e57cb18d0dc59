// Whole runs in which the track layout calls fail, or a break is already noted when the
// transfer begins.

#include <gtest/gtest.h>

#include "run/frame_state.h"
#include "run/kova.h"
#include "tests/support/scenario.h"

namespace kova::test {
namespace {

using namespace keys;

constexpr MediaType k360 = 1;

class TransferFailureTest : public Scenario {
  protected:
    void SetUp() override {
        set_drives(drive_type_360k, drive_type_none);
        stack_blanks(0, k360);
        add_set({Member{}});
        keys({enter, enter, enter});  // overview, summary, prompt
    }
    std::vector<uint8_t> image() { return data_image(members_[0], 1); }
};

TEST_F(TransferFailureTest, SettingTheTrackLayoutFailsBeforeAnythingIsWrittenOrInvalidated) {
    // Once for the identification's look at the medium (which leaves the diskette to its boot
    // sector), once for the transfer.
    test_.disk.inject({FaultKind::get_parameters, 0, 0, 0, 0, 2});
    ScreenShot dialog;
    key_with_shot(enter, dialog);  // the diskette again: the layout is set this time
    keys({enter});
    EXPECT_EQ(run(), 0);
    expect_text(dialog, 11, 13, "An error occurred while trying to access the target", attr_alert);
    EXPECT_TRUE(sectors_written(0).empty());
    ASSERT_EQ(diskettes(0).size(), 1u);
    EXPECT_TRUE(diskettes(0)[0] == image());
    EXPECT_EQ(disk_.track_writes, 80);
}

TEST_F(TransferFailureTest, RestoringTheTrackLayoutFailsAfterTheLastTrack) {
    disk_.before_track_write = [this](uint16_t cylinder, uint16_t head) {
        if (cylinder == 39 && head == 1) {
            test_.disk.inject({FaultKind::set_parameters, 0, 0, 0, 0, 1});
        }
    };
    keys({esc});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(final_message(), incomplete);
    // Written, never compared, not invalidated.
    EXPECT_TRUE(sectors_written(0).empty());
    ASSERT_EQ(diskettes(0).size(), 1u);
    EXPECT_TRUE(diskettes(0)[0] == image());
}

// Tracks read back from an image file may still be in the page cache; a diskette whose writes
// cannot be put on the medium was counted as written.
TEST_F(TransferFailureTest, WritesThatCannotBePutOnTheMediumFailTheTransfer) {
    disk_.before_track_write = [this](uint16_t cylinder, uint16_t head) {
        if (cylinder == 39 && head == 1 && disk_.track_writes == 80) {
            test_.disk.inject({FaultKind::disk_reset, 0, 0, 0, 0, 1});
        }
    };
    ScreenShot dialog;
    key_with_shot(enter, dialog);  // the diskette again, from the prompt
    keys({enter});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(final_message(), complete);
    expect_text(dialog, 11, 13, "An error occurred while trying to access the target", attr_alert);
    ASSERT_EQ(diskettes(0).size(), 2u);
    EXPECT_TRUE(diskettes(0)[0] != image());
    EXPECT_TRUE(diskettes(0)[1] == image());
    EXPECT_EQ(sectors_written(0), standard_360k_invalidation());
}

TEST_F(TransferFailureTest, ABreakNotedBeforeTheTransferInvalidatesBeforeTheFirstTrack) {
    test_.disk.on_boot_sector_read = [](uint8_t) { abort_requested = 1; };
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(disk_.track_writes, 0);
    EXPECT_EQ(sectors_written(0), standard_360k_invalidation());
    EXPECT_EQ(final_message(), incomplete);
}

}  // namespace
}  // namespace kova::test
