#include "services/identify.h"

#include <gtest/gtest.h>

#include "format/checksum.h"
#include "platform/little_endian.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/ending_note.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "screen/keyboard_input.h"
#include "screen/screen.h"
#include "services/written_diskettes.h"
#include "tests/services/diskette_fixture.h"

namespace kova {
namespace {

using test::keys::enter;
using test::keys::esc;

// A drive type with no known medium list takes every diskette, so one drive can hold the 3.5-
// and the 5.25-inch diskettes of a case.
constexpr uint8_t any_diskette_drive = 0x0F;

constexpr const char* wrong_type = "An incorrect diskette type is in the target drive.";
constexpr const char* access_error = "An error occurred while trying to access the target";
constexpr const char* written_already = "The diskette in the target drive was already";

class IdentifyTest : public DisketteTest {
  protected:
    IdentifyTest() {
        init_video(kova.screen);
        init_keyboard(kova.screen);
        disk.set_drive_type(0, any_diskette_drive);
    }

    void expect_image_type(uint8_t media_type) {
        kova.archive.data_header.set_media_type(media_type);
    }

    void insert(MediaType media_type) {
        ASSERT_TRUE(disk.insert(0, blank_diskette_image(media_type)));
    }

    // Which of the two dialogs is on the screen; empty for none.
    std::string dialog_shown() {
        for (int row = 10; row <= 22; ++row) {
            std::string line = test::screen_text(test_platform.video, row, 0, 80);
            for (const char* text : {wrong_type, access_error, written_already}) {
                if (line.find(text) != std::string::npos) {
                    return text;
                }
            }
        }
        return "";
    }

    // Answers the next dialog with `key` after checking that it is `expected`, doing `then`
    // while the dialog is up.
    void answer(const char* expected, uint16_t key, std::function<void()> then = {}) {
        test_platform.keyboard.script(key, [this, expected, then] {
            EXPECT_EQ(dialog_shown(), expected);
            if (then) {
                then();
            }
        });
    }

    // Notes `diskette`, of the 1.44M format, as one the run wrote and verified.
    void note_written(const std::vector<uint8_t>& diskette, std::optional<uint32_t> sum = {}) {
        std::array<uint8_t, sector_bytes> boot;
        std::copy_n(diskette.begin(), sector_bytes, boot.begin());
        uint32_t position = 0;
        kova.diskette.inserted_media_type = 4;
        note_written_diskette(
            kova, boot,
            sum.value_or(checksum_add(position, std::span(diskette).first(18 * sector_bytes))));
    }

    int boot_sector_reads() {
        int reads = 0;
        for (const test::DiskCall& call : disk.calls) {
            reads += call.kind == test::DiskCallKind::absolute_read && call.sector == 0;
        }
        return reads;
    }
};

TEST_F(IdentifyTest, MatchingDisketteIsAcceptedWithoutDialog) {
    expect_image_type(4);
    insert(4);

    EXPECT_EQ(identify_diskette(kova), 0);

    EXPECT_EQ(kova.diskette.inserted_media_type, 4);
    EXPECT_EQ(kova.diskette.media_index, 3);
    EXPECT_EQ(kova.diskette.track_bytes, 9216);
    EXPECT_TRUE(std::equal(kova.diskette.boot_buffer.begin(), kova.diskette.boot_buffer.end(),
                           disk.image(0)->begin()));
    EXPECT_EQ(boot_sector_reads(), 1);
}

TEST_F(IdentifyTest, EveryFormatIsKnownByItsBootSector) {
    for (MediaType type = 1; type <= highest_media_type; ++type) {
        expect_image_type(static_cast<uint8_t>(type));
        insert(type);
        EXPECT_EQ(identify_diskette(kova), 0) << type;
        EXPECT_EQ(kova.diskette.inserted_media_type, type);
        EXPECT_EQ(kova.diskette.media_index, type - 1);
        EXPECT_EQ(kova.diskette.track_bytes, media_table[type - 1].sectors_per_track * 512);
    }
}

TEST_F(IdentifyTest, WrongFormatIsRejectedUntilTheRightDisketteIsIn) {
    expect_image_type(2);  // 1.2 Mbyte
    insert(3);             // 720 Kbyte: F9h like 1.2 Mbyte, but 9 sectors
    answer(wrong_type, enter, [this] {
        // The recognised type is recorded although it is the wrong one.
        EXPECT_EQ(kova.diskette.inserted_media_type, 3);
        EXPECT_EQ(kova.diskette.media_index, 2);
        EXPECT_EQ(kova.diskette.track_bytes, 4608);
        insert(2);
    });

    EXPECT_EQ(identify_diskette(kova), 0);

    EXPECT_EQ(kova.diskette.inserted_media_type, 2);
    EXPECT_EQ(kova.diskette.media_index, 1);
    EXPECT_EQ(kova.diskette.track_bytes, 7680);
    EXPECT_EQ(boot_sector_reads(), 2);
}

TEST_F(IdentifyTest, UnknownFormatKeepsTheMediaStateOfBefore) {
    expect_image_type(4);
    kova.diskette.inserted_media_type = 3;
    kova.diskette.media_index = 2;
    kova.diskette.track_bytes = 4608;
    insert(2);
    put_le16(*disk.image(0), 0x18, 15);
    (*disk.image(0))[0x15] = 0xFD;  // FDh with 15 sectors is no format
    answer(access_error, esc);

    EXPECT_EQ(identify_diskette(kova), 1);

    EXPECT_EQ(kova.diskette.inserted_media_type, 3);
    EXPECT_EQ(kova.diskette.media_index, 2);
    EXPECT_EQ(kova.diskette.track_bytes, 4608);
}

// A 720K blank padded to 1,474,560 bytes was taken for a 720K diskette: 9 of every 18 sectors
// were written and the run ended complete, yet emulators read the file as 1.44M by its size. A
// medium whose geometry is not that of the format its boot sector names is no diskette of it.
TEST_F(IdentifyTest, BootSectorOfAnotherGeometryThanTheMediumIsNoDiskette) {
    struct Case {
        const char* what;
        MediaType type;
        std::size_t medium_bytes;
        std::function<void(std::span<uint8_t>)> change = [](std::span<uint8_t>) {};
    };
    const Case cases[] = {
        {"720K blank padded to 1.44M", 3, 1474560},
        {"360K blank padded to 1.2M", 1, 1228800},
        {"1.44M blank cut to 720K", 4, 737280},
        // Found by fuzzing: the boot sector's own claims fit the 720K medium, but its
        // descriptor and sectors per track name the 40-cylinder 360K format, which would have
        // been written on half of it.
        {"720K medium with a 360K boot sector claiming 1,440 sectors", 1, 737280,
         [](std::span<uint8_t> boot) { put_le16(boot, 0x13, 1440); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_image_type(static_cast<uint8_t>(c.type));
        kova.diskette.media_index = 6;
        std::vector<uint8_t> medium = blank_diskette_image(c.type);
        medium.resize(c.medium_bytes, 0xF6);
        c.change(std::span<uint8_t>(medium).first(sector_bytes));
        ASSERT_TRUE(disk.insert(0, medium));
        answer(access_error, enter);
        answer(access_error, esc, [this] { EXPECT_EQ(kova.diskette.media_index, 6); });

        EXPECT_EQ(identify_diskette(kova), 1);
        EXPECT_EQ(*disk.image(0), medium) << "written to";
    }
}

// A blank made with logical sectors of 4,096 bytes counts 360 of them, on 18 sectors a track
// and 2 heads: a 1.44M diskette, which a comparison of its counts with the medium's refused.
// What the boot sector counts otherwise plays no part either.
TEST_F(IdentifyTest, TheBootSectorsOwnCountsPlayNoPart) {
    const std::function<void(std::span<uint8_t>)> changes[] = {
        [](std::span<uint8_t> boot) {
            put_le16(boot, 0x0B, 4096);
            put_le16(boot, 0x13, 360);
        },
        [](std::span<uint8_t> boot) {
            put_le16(boot, 0x13, 0);
            put_le32(boot, 0x20, 2880);
        },
        [](std::span<uint8_t> boot) { put_le16(boot, 0x1A, 1); },
        [](std::span<uint8_t> boot) { put_le16(boot, 0x13, 2879); },
    };
    for (const auto& change : changes) {
        expect_image_type(4);
        insert(4);
        change(std::span<uint8_t>(*disk.image(0)).first(sector_bytes));
        EXPECT_EQ(identify_diskette(kova), 0);
    }
}

TEST_F(IdentifyTest, DriveThatCannotTellTheMediumLeavesItToTheBootSector) {
    expect_image_type(4);
    insert(4);
    disk.inject({test::FaultKind::get_parameters, 0, 0, 0, 0, 0});

    EXPECT_EQ(identify_diskette(kova), 0);
}

TEST_F(IdentifyTest, EmptyDriveGivesUpWithoutDialog) {
    expect_image_type(4);

    EXPECT_EQ(identify_diskette(kova), 1);

    EXPECT_EQ(disk.calls.size(), 1u);
    EXPECT_EQ(test_platform.keyboard.keys_left(), 0u);
}

TEST_F(IdentifyTest, EnterWithTheSameDisketteAsksAgain) {
    expect_image_type(1);
    insert(4);
    answer(wrong_type, enter);
    answer(wrong_type, enter);
    answer(wrong_type, esc);

    EXPECT_EQ(identify_diskette(kova), 1);

    EXPECT_EQ(boot_sector_reads(), 3);
}

TEST_F(IdentifyTest, DisketteTakenOutDuringTheDialogEndsSilently) {
    expect_image_type(1);
    insert(4);
    answer(wrong_type, enter, [this] { disk.remove(0); });

    EXPECT_EQ(identify_diskette(kova), 1);

    EXPECT_EQ(boot_sector_reads(), 2);
}

TEST_F(IdentifyTest, TypeThatNoRowCarriesIsNeverSatisfied) {
    for (uint8_t header_type : {0, 8, 0xFF}) {
        SCOPED_TRACE(int{header_type});
        expect_image_type(header_type);
        insert(4);
        answer(wrong_type, enter, [this] { (*disk.image(0))[0x15] = 0x00; });
        answer(access_error, enter, [this] { insert(1); });
        answer(wrong_type, esc);

        EXPECT_EQ(identify_diskette(kova), 1);
    }
}

// A set written onto one image file with Enter at every prompt: the file of diskette 1 was
// identified as a fitting blank for diskette 2 and written over, and so on; the run ended
// complete with only the last diskette anywhere. A diskette whose first track is that of one
// the run wrote is refused until another is in the drive.
TEST_F(IdentifyTest, ADisketteWrittenInThisRunIsRefusedUntilAnotherIsIn) {
    expect_image_type(4);
    std::vector<uint8_t> written = blank_diskette_image(4);
    written[0x27] = 0x11;  // a volume serial number of its own
    written[512 + 100] = 0x5A;
    ASSERT_TRUE(disk.insert(0, written));
    note_written(written);
    answer(written_already, enter);
    answer(written_already, enter, [this] { insert(4); });

    EXPECT_EQ(identify_diskette(kova), 0);
    EXPECT_EQ(boot_sector_reads(), 3);
    EXPECT_EQ(kova.frame.ending.cause, EndingCause::diskette_written_already);
}

// Only the whole first track tells a written diskette: one whose boot sector is the same (the
// image was made from the very blank) but whose FATs differ is another diskette.
TEST_F(IdentifyTest, TheSameBootSectorWithAnotherFirstTrackIsAnotherDiskette) {
    expect_image_type(4);
    insert(4);
    note_written(*disk.image(0), 12345);

    EXPECT_EQ(identify_diskette(kova), 0);
    EXPECT_EQ(test_platform.keyboard.keys_left(), 0u);
}

TEST_F(IdentifyTest, EscAtTheWrittenDisketteGivesUp) {
    expect_image_type(4);
    insert(4);
    note_written(*disk.image(0));
    answer(written_already, esc);

    EXPECT_EQ(identify_diskette(kova), 1);
    EXPECT_EQ(kova.frame.ending.cause, EndingCause::diskette_written_already);
    EXPECT_EQ(kova.frame.ending.drive_letter, 'A');
}

TEST_F(IdentifyTest, ReadsTheTargetDrive) {
    expect_image_type(3);
    disk.set_drive_type(1, drive_type_720k);
    ASSERT_TRUE(disk.insert(1, blank_diskette_image(3)));
    kova.diskette.target_drive_index = 1;

    EXPECT_EQ(identify_diskette(kova), 0);

    for (const test::DiskCall& call : disk.calls) {
        // INT 25h names the drive by index, the IOCTL by number.
        EXPECT_EQ(call.drive, call.kind == test::DiskCallKind::ioctl ? 2 : 1);
    }
}

}  // namespace
}  // namespace kova
