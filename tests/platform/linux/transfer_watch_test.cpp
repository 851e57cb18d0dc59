#include "platform/linux/transfer_watch.h"

#include <gtest/gtest.h>

#include <string>

namespace kova::linux_provider {
namespace {

// The calls a drive sees, one letter each: L the track layout set (its data on the medium),
// F the layout set with a failed flush, W sectors written, S a sector flushed after it was
// written on its own, B the boot sector read.
TransferWatch watched(const std::string& calls) {
    TransferWatch watch;
    watch.put_in();
    for (char call : calls) {
        switch (call) {
            case 'L':
            case 'F':
                watch.layout_set(call == 'L');
                break;
            case 'W':
                watch.written();
                break;
            case 'S':
                watch.sector_flushed();
                break;
            case 'B':
                watch.boot_sector_read();
                break;
        }
    }
    return watch;
}

TEST(TransferWatchTest, OnlyATransferThatEndedWithNothingWrittenAfterHoldsItsImage) {
    struct Case {
        const char* what;
        const char* calls;
        bool touched;
        bool holds_image;
    };
    const Case cases[] = {
        {"a transfer written and ended", "BLWWWL", true, true},
        {"the next diskette identified after it", "BLWWLB", true, true},
        {"a checksum error: invalidated after the end", "BLWWLWSWS", true, false},
        {"a label's first track cleared after the end", "BLWWLW", true, false},
        {"a break: invalidated, never ended", "BLWWWSWS", true, false},
        {"a failed track: stopped, never ended", "BLWWB", true, false},
        {"an archive read failed on the way, answered Enter", "BLWWSWWL", true, false},
        {"the data image passed over for its label", "BLL", false, false},
        {"the data of the transfer not on the medium", "BLWWF", true, false},
        {"nothing done", "B", false, false},
        {"a whole transfer after one cut short", "BLWBLWWL", true, true},
    };
    for (const Case& c : cases) {
        TransferWatch watch = watched(c.calls);
        EXPECT_EQ(watch.touched(), c.touched) << c.what;
        EXPECT_EQ(watch.holds_image(), c.holds_image) << c.what;
    }
}

TEST(TransferWatchTest, TheLayoutSetBeginsAndEndsTransfersInTurn) {
    TransferWatch watch;
    watch.put_in();
    EXPECT_TRUE(watch.layout_set(true));
    EXPECT_FALSE(watch.layout_set(true));
    EXPECT_TRUE(watch.layout_set(true));
    watch.boot_sector_read();  // the transfer left open is over
    EXPECT_TRUE(watch.layout_set(true));
}

}  // namespace
}  // namespace kova::linux_provider
