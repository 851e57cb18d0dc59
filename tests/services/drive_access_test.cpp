#include "services/drive_access.h"

#include <gtest/gtest.h>

#include "platform/little_endian.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/kova.h"
#include "tests/services/diskette_fixture.h"

namespace kova {
namespace {

using test::DiskCall;
using test::DiskCallKind;
using test::FaultKind;

using Bytes = std::vector<uint8_t>;

class DriveAccessTest : public DisketteTest {
  protected:
    const DiskCall& last_call() { return disk.calls.back(); }

    static uint16_t layout_count(std::span<const uint8_t> block) { return get_le16(block, 0x26); }
};

TEST_F(DriveAccessTest, WriteTrackSendsTheTrackBlockByteForByte) {
    insert_blank(1, 4);
    std::fill(kova.archive.track_buffer.begin(), kova.archive.track_buffer.end(), 0x5A);
    TrackRequest request{1, 1, 79, 1, 18, {0x0000, track_buffer_segment}};

    EXPECT_EQ(write_track(kova, request), 0);

    ASSERT_EQ(disk.calls.size(), 1u);
    EXPECT_EQ(last_call().kind, DiskCallKind::ioctl);
    EXPECT_EQ(last_call().drive, 2);
    EXPECT_EQ(last_call().category, 0x08);
    EXPECT_EQ(last_call().minor, 0x41);
    Bytes block{0x00, 1, 0, 79, 0, 0, 0, 18, 0, 0x00, 0x00, 0x00, 0x10};
    EXPECT_EQ(last_call().bytes, block);
    EXPECT_EQ(Bytes(kova.diskette.track_io_block.begin(), kova.diskette.track_io_block.end()),
              block);
    EXPECT_EQ(kova.diskette.ioctl_drive, 2);
    EXPECT_EQ(kova.diskette.ioctl_failed, 0);
    // Cylinder 79, head 1 is the last track of the diskette.
    const Bytes& image = *disk.image(1);
    EXPECT_TRUE(std::all_of(image.end() - 9216, image.end(), [](uint8_t b) { return b == 0x5A; }));
    EXPECT_EQ(image[image.size() - 9217], 0xF6);
}

TEST_F(DriveAccessTest, ReadTrackSendsMinorCode61hAndFillsTheBuffer) {
    insert_blank(0, 4);
    (*disk.image(0))[18 * 512 * 3 + 5] = 0x77;  // cylinder 1, head 1, sector 1, byte 5
    TrackRequest request{0, 1, 1, 1, 18, {0x0000, verify_buffer_segment}};

    EXPECT_EQ(read_track(kova, request), 0);

    EXPECT_EQ(last_call().minor, 0x61);
    EXPECT_EQ(last_call().drive, 1);
    EXPECT_EQ(last_call().bytes, (Bytes{0x00, 1, 0, 1, 0, 0, 0, 18, 0, 0x00, 0x00, 0x00, 0x13}));
    EXPECT_EQ(kova.diskette.verify_buffer[5], 0x77);
}

TEST_F(DriveAccessTest, FailedTrackCallsReportOneInIoctlFailed) {
    insert_blank(0, 4);
    disk.inject({.kind = FaultKind::track_write, .cylinder = 3, .head = 1});
    TrackRequest request{0, 1, 3, 1, 18, {0, track_buffer_segment}};

    EXPECT_EQ(write_track(kova, request), 1);
    EXPECT_EQ(kova.diskette.ioctl_failed, 1);
    request.head = 0;
    EXPECT_EQ(write_track(kova, request), 0);
    EXPECT_EQ(kova.diskette.ioctl_failed, 0);
}

TEST_F(DriveAccessTest, SetDriveGeometryGetsThenSetsTheTrackLayout) {
    insert_blank(0, 2, drive_type_1200k);

    EXPECT_EQ(set_drive_geometry(kova, 0, 15), 0);

    ASSERT_EQ(disk.calls.size(), 2u);
    const DiskCall& get = disk.calls[0];
    const DiskCall& set = disk.calls[1];
    EXPECT_EQ(get.drive, 1);
    EXPECT_EQ(get.minor, 0x60);
    EXPECT_EQ(get.bytes[0], 0x05);
    EXPECT_EQ(set.drive, 1);
    EXPECT_EQ(set.minor, 0x40);
    EXPECT_EQ(set.bytes[0], 0x07);
    EXPECT_EQ(layout_count(set.bytes), 15);
    // The layout entries stay (1, 512) to (18, 512).
    EXPECT_EQ(get_le16(set.bytes, 0x28), 1);
    EXPECT_EQ(get_le16(set.bytes, 0x2A), 512);
    EXPECT_EQ(get_le16(set.bytes, 0x28 + 17 * 4), 18);
    EXPECT_EQ(get_le16(set.bytes, 0x2A + 17 * 4), 512);

    // The saved copy is the block as the get call returned it: the 1.2M drive's header and
    // the BIOS parameter block of the diskette, with the layout count of before.
    const auto& saved = kova.diskette.saved_device_params;
    EXPECT_EQ(saved[0], 0x05);
    EXPECT_EQ(saved[1], 1);  // 1.2M drive
    EXPECT_EQ(get_le16(saved, 0x04), 80);
    EXPECT_EQ(get_le16(saved, 0x07), 512);  // bytes per sector
    EXPECT_EQ(saved[0x07 + 10], 0xF9);      // media descriptor
    EXPECT_EQ(get_le16(saved, 0x07 + 13), 15);
    EXPECT_EQ(layout_count(saved), 0);
    EXPECT_TRUE(
        std::equal(saved.begin() + 0x28, saved.end(), kova.diskette.device_params.begin() + 0x28));
}

TEST_F(DriveAccessTest, FailingGetMakesNoSetCallAndKeepsTheSavedBlock) {
    insert_blank(0, 4);
    disk.inject({.kind = FaultKind::get_parameters});
    kova.diskette.saved_device_params.fill(0xAB);
    auto saved = kova.diskette.saved_device_params;

    EXPECT_EQ(set_drive_geometry(kova, 0, 18), 1);

    EXPECT_EQ(disk.calls.size(), 1u);
    EXPECT_EQ(kova.diskette.saved_device_params, saved);
}

TEST_F(DriveAccessTest, FailingSetIsTheResultOfSetDriveGeometry) {
    insert_blank(0, 4);
    disk.inject({.kind = FaultKind::set_parameters});

    EXPECT_EQ(set_drive_geometry(kova, 0, 18), 1);
    EXPECT_EQ(disk.calls.size(), 2u);
    EXPECT_EQ(kova.diskette.ioctl_failed, 1);
}

TEST_F(DriveAccessTest, RestoreHandsBackTheCountOfTheDisketteBefore) {
    insert_blank(0, 4);
    ASSERT_EQ(set_drive_geometry(kova, 0, 18), 0);
    EXPECT_EQ(restore_drive_geometry(kova, 0), 0);
    EXPECT_EQ(last_call().minor, 0x40);
    EXPECT_EQ(last_call().drive, 1);
    EXPECT_EQ(last_call().bytes[0], 0x07);
    EXPECT_EQ(layout_count(last_call().bytes), 0);  // the first restore of the run

    insert_blank(0, 3);
    ASSERT_EQ(set_drive_geometry(kova, 0, 9), 0);
    EXPECT_EQ(restore_drive_geometry(kova, 0), 0);
    EXPECT_EQ(layout_count(last_call().bytes), 18);  // the 1.44M diskette's
}

TEST_F(DriveAccessTest, RestoreWithNoDriveFails) {
    EXPECT_EQ(restore_drive_geometry(kova, 1), 1);
    EXPECT_EQ(last_call().drive, 2);
    EXPECT_EQ(kova.diskette.ioctl_failed, 1);
}

TEST_F(DriveAccessTest, CmosDriveTypeTakesTheNibbleOfTheLetter) {
    struct Case {
        uint8_t register_10h;
        char letter;
        uint8_t type;
    };
    const Case cases[] = {
        {0x42, 'A', 4}, {0x42, 'B', 2},  {0x40, 'B', 0},
        {0x40, 'A', 4}, {0xF7, 'A', 15},  // values past the known codes are passed on
        {0x13, 'C', 3},                   // any letter but 'A' is drive B:
    };
    for (const Case& c : cases) {
        test_platform.cmos.drive_types = c.register_10h;
        EXPECT_EQ(cmos_drive_type(kova, c.letter), c.type)
            << std::hex << int{c.register_10h} << " " << c.letter;
        EXPECT_EQ(test_platform.cmos.reads.back(), 0x10);
    }
}

TEST_F(DriveAccessTest, SectorsGoToTheTargetDrive) {
    insert_blank(1, 1, drive_type_360k);
    kova.diskette.target_drive_index = 1;
    std::array<uint8_t, sector_bytes> sector;
    sector.fill(0x3C);

    EXPECT_EQ(write_sectors(kova, 11, sector), 0);
    EXPECT_EQ(read_sector(kova, 11), 0);
    EXPECT_EQ(kova.diskette.boot_buffer, sector);
    EXPECT_EQ(last_call().kind, DiskCallKind::absolute_read);
    EXPECT_EQ(last_call().drive, 1);
    EXPECT_EQ(last_call().sector, 11);
}

TEST_F(DriveAccessTest, ReadSectorWithNoDisketteFails) {
    EXPECT_EQ(read_sector(kova, 0), 1);
    insert_blank(0, 4);
    disk.inject({.kind = FaultKind::no_diskette});
    EXPECT_EQ(read_sector(kova, 0), 1);
    disk.clear_fault();
    EXPECT_EQ(read_sector(kova, 0), 0);
    EXPECT_EQ(kova.diskette.boot_buffer[0x15], 0xF0);
}

}  // namespace
}  // namespace kova
