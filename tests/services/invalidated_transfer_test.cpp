// Regression tests found by the fault-injection runs.

#include <gtest/gtest.h>

#include "tests/support/scenario.h"

namespace kova::test {
namespace {

using namespace keys;

class InvalidatedTransferTest : public Scenario {};

// Found by the fault-injection runs: a read of the archive file fails halfway through the
// image and the user answers Enter; the read is made again and succeeds, and every track is
// written. The failed read invalidated the diskette, but the checksum was taken over tracks
// read back before that, so it matched: the run ended "complete" with exit code 0 and an
// invalid diskette. Now such a diskette leaves the run incomplete.
TEST_F(InvalidatedTransferTest, ARetriedArchiveReadLeavesTheRunIncomplete) {
    set_drives(drive_type_360k, drive_type_none);
    stack_blanks(0, 1);
    add_set({Member{}});
    test_.dos.fail_read_at(file_name(1), 100000, 1);
    ScreenShot dialog;
    keys({enter, enter, enter});   // overview, summary, prompt
    key_with_shot(enter, dialog);  // the read error: read again
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(final_message(), incomplete);
    expect_text(dialog, 11, 13, "An error occurred while trying to read from the", attr_alert);
    ASSERT_EQ(diskettes(0).size(), 1u);
    EXPECT_FALSE(diskettes(0)[0] == data_image(members_[0], 1));
    EXPECT_FALSE(sectors_written(0).empty());
    EXPECT_EQ(disk_.track_writes, 80);
}

}  // namespace
}  // namespace kova::test
