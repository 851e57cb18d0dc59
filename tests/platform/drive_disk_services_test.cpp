// The disk services over drives, through the test drives that use them: what a real drive
// accepts and what it refuses.
#include "platform/drive_disk_services.h"

#include <gtest/gtest.h>

#include <functional>

#include "format/blank_format.h"
#include "platform/little_endian.h"
#include "tests/platform/ioctl_blocks.h"
#include "tests/platform/test_disk.h"

namespace kova {
namespace {

using test::FaultKind;
using test::layout_block;
using test::track_block;

constexpr uint16_t buffer_segment = 0x2000;

class DriveDiskServicesTest : public ::testing::Test {
  protected:
    DriveDiskServicesTest() { memory.map(buffer_segment, buffer); }

    void insert(uint8_t drive, MediaType media_type, uint8_t drive_type) {
        disk.set_drive_type(drive, drive_type);
        ASSERT_TRUE(disk.insert(drive, blank_diskette_image(media_type)));
    }

    bool read_boot_sector(uint8_t drive = 0) {
        std::array<uint8_t, sector_bytes> sector{};
        return disk.absolute_read(drive, 0, sector);
    }

    bool track(uint8_t minor, std::vector<uint8_t> block, uint8_t drive_number = 1) {
        return disk.generic_ioctl(drive_number, 0x08, minor, block, memory);
    }

    bool set_layout(const std::vector<uint16_t>& sectors) {
        std::vector<uint8_t> block = layout_block(sectors);
        return disk.generic_ioctl(1, 0x08, 0x40, block, memory);
    }

    test::TestDisk disk;
    FarMemory memory;
    std::array<uint8_t, 9216> buffer{};
};

TEST(DriveTest, ImageSizesGiveTheSevenGeometries) {
    struct Case {
        uint64_t bytes;
        MediumGeometry geometry;
        uint8_t native_drive;
    };
    const Case cases[] = {
        {163840, {40, 1, 8}, 1},   {184320, {40, 1, 9}, 1}, {327680, {40, 2, 8}, 1},
        {368640, {40, 2, 9}, 1},   {737280, {80, 2, 9}, 3}, {1228800, {80, 2, 15}, 2},
        {1474560, {80, 2, 18}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry_for_image_size(c.bytes), c.geometry) << c.bytes;
        EXPECT_EQ(native_drive_type(c.geometry), c.native_drive) << c.bytes;
    }
    for (uint64_t bytes : {0ull, 512ull, 1474559ull, 1474561ull, 2949120ull}) {
        EXPECT_FALSE(geometry_for_image_size(bytes)) << bytes;
    }
    EXPECT_EQ(native_drive_type({80, 2, 36}), 0);
}

TEST_F(DriveDiskServicesTest, DrivesReadOnlyTheMediaTheyTake) {
    struct Case {
        uint8_t drive_type;
        MediaType media;
        bool readable;
    };
    const Case cases[] = {
        {1, 1, true},  {1, 5, true},  {1, 7, true},  {1, 2, false}, {1, 3, false},
        {2, 1, true},  {2, 6, true},  {2, 2, true},  {2, 3, false}, {2, 4, false},
        {3, 3, true},  {3, 4, false}, {3, 1, false}, {4, 3, true},  {4, 4, true},
        {4, 2, false}, {4, 1, false}, {0, 4, false}, {9, 2, true},
    };
    for (const Case& c : cases) {
        insert(0, c.media, c.drive_type);
        EXPECT_EQ(read_boot_sector(), c.readable)
            << "drive type " << int{c.drive_type} << ", media " << c.media;
    }
}

TEST_F(DriveDiskServicesTest, EmptyOrMissingDrivesFailEveryCall) {
    std::array<uint8_t, sector_bytes> sector{};
    std::vector<uint8_t> params(112, 0x00);
    params[0] = 0x05;
    // Drive A: is empty, drive B: is not there, and there is no third drive.
    for (uint8_t drive : {0, 1, 2}) {
        SCOPED_TRACE(int{drive});
        EXPECT_FALSE(disk.absolute_read(drive, 0, sector));
        EXPECT_FALSE(disk.absolute_write(drive, 1, sector));
        uint8_t number = drive + 1;
        EXPECT_FALSE(disk.generic_ioctl(number, 0x08, 0x60, params, memory));
        EXPECT_FALSE(track(0x41, track_block(0, 0, 0, 9), number));
        EXPECT_FALSE(track(0x61, track_block(0, 0, 0, 9), number));
    }
    // Setting a layout needs no diskette, but a drive.
    EXPECT_TRUE(set_layout({1, 2, 3}));
    EXPECT_FALSE(disk.generic_ioctl(2, 0x08, 0x40, params, memory));
}

TEST_F(DriveDiskServicesTest, WriteProtectRefusesWritesOnly) {
    insert(0, 4, 4);
    std::vector<uint8_t> before = *disk.image(0);
    disk.inject({.kind = FaultKind::write_protect});
    std::array<uint8_t, sector_bytes> sector{};

    EXPECT_FALSE(disk.absolute_write(0, 1, sector));
    EXPECT_FALSE(track(0x41, track_block(0, 0, 0, 18)));
    EXPECT_EQ(*disk.image(0), before);
    EXPECT_TRUE(disk.absolute_read(0, 1, sector));
    EXPECT_TRUE(track(0x61, track_block(0, 0, 0, 18)));
}

TEST_F(DriveDiskServicesTest, RequestsOutsideTheMediumFail) {
    insert(0, 4, 4);
    std::array<uint8_t, sector_bytes> sector{};
    EXPECT_TRUE(disk.absolute_read(0, 2879, sector));
    EXPECT_FALSE(disk.absolute_read(0, 2880, sector));
    EXPECT_FALSE(disk.absolute_write(0, 2880, sector));

    EXPECT_TRUE(track(0x61, track_block(1, 79, 0, 18)));
    EXPECT_FALSE(track(0x61, track_block(0, 80, 0, 18)));  // no cylinder 80
    EXPECT_FALSE(track(0x61, track_block(2, 0, 0, 18)));   // no head 2
    EXPECT_FALSE(track(0x61, track_block(0, 0, 1, 18)));   // past the end of the layout
    EXPECT_FALSE(track(0x61, track_block(0, 0, 0, 0)));    // nothing to move
    std::vector<uint8_t> nonzero_special = track_block(0, 0, 0, 18);
    nonzero_special[0] = 0x01;
    EXPECT_FALSE(track(0x61, nonzero_special));

    // Only a layout on the medium's track can be used.
    insert(0, 3, 4);
    ASSERT_TRUE(set_layout(std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(track(0x41, track_block(0, 0, 0, 9)));
    EXPECT_FALSE(track(0x41, track_block(0, 0, 0, 10)));  // 9 sectors a track
    ASSERT_TRUE(set_layout({0}));
    EXPECT_FALSE(track(0x41, track_block(0, 0, 0, 1)));
}

TEST_F(DriveDiskServicesTest, TrackBufferMustBeKnownAndLargeEnough) {
    insert(0, 4, 4);
    EXPECT_FALSE(track(0x61, track_block(0, 0, 0, 18, {0, 0x3000})));
    EXPECT_FALSE(track(0x61, track_block(0, 0, 0, 18, {1, buffer_segment})));
    EXPECT_TRUE(track(0x61, track_block(0, 0, 0, 17, {512, buffer_segment})));
}

TEST_F(DriveDiskServicesTest, TracksMoveThroughTheLayoutInItsOrder) {
    insert(0, 3, 3);
    // Without a layout set, a track is the medium's sectors 1 to 9.
    std::fill(buffer.begin(), buffer.end(), 0x11);
    ASSERT_TRUE(track(0x41, track_block(1, 2, 0, 9)));
    std::size_t track_start = (2 * 2 + 1) * 9 * 512;
    EXPECT_EQ((*disk.image(0))[track_start], 0x11);
    EXPECT_EQ((*disk.image(0))[track_start + 9 * 512 - 1], 0x11);
    EXPECT_EQ((*disk.image(0))[track_start + 9 * 512], 0xF6);

    // A layout of sectors 3, 1, 2 puts the buffer's first sector into sector 3.
    ASSERT_TRUE(set_layout({3, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        std::fill_n(buffer.begin() + i * 512, 512, static_cast<uint8_t>(0xA0 + i));
    }
    ASSERT_TRUE(track(0x41, track_block(0, 0, 0, 3)));
    EXPECT_EQ((*disk.image(0))[0 * 512], 0xA1);
    EXPECT_EQ((*disk.image(0))[1 * 512], 0xA2);
    EXPECT_EQ((*disk.image(0))[2 * 512], 0xA0);
    // First index 1 starts at the layout's second entry, sector 1.
    buffer.fill(0);
    ASSERT_TRUE(track(0x61, track_block(0, 0, 1, 2)));
    EXPECT_EQ(buffer[0], 0xA1);
    EXPECT_EQ(buffer[512], 0xA2);
}

TEST_F(DriveDiskServicesTest, GetDeviceParametersDescribesDriveAndMedium) {
    struct Case {
        uint8_t drive_type;
        MediaType media;
        uint8_t device_type;
        uint16_t attributes;
        uint16_t cylinders;
        uint8_t media_type;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 40, 0}, {2, 2, 1, 2, 80, 0}, {2, 1, 1, 2, 80, 1},
        {3, 3, 2, 2, 80, 0}, {4, 4, 7, 2, 80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.drive_type} << " " << c.media);
        insert(0, c.media, c.drive_type);
        std::vector<uint8_t> block(112, 0xEE);
        block[0] = 0x05;
        ASSERT_TRUE(disk.generic_ioctl(1, 0x08, 0x60, block, memory));
        EXPECT_EQ(block[1], c.device_type);
        EXPECT_EQ(get_le16(block, 2), c.attributes);
        EXPECT_EQ(get_le16(block, 4), c.cylinders);
        EXPECT_EQ(block[6], c.media_type);
        // The parameter block of the boot sector, then six reserved bytes.
        const std::vector<uint8_t>& image = *disk.image(0);
        EXPECT_TRUE(std::equal(block.begin() + 7, block.begin() + 32, image.begin() + 0x0B));
        EXPECT_TRUE(
            std::all_of(block.begin() + 32, block.begin() + 38, [](uint8_t b) { return b == 0; }));
        // The track layout is not touched.
        EXPECT_TRUE(
            std::all_of(block.begin() + 38, block.end(), [](uint8_t b) { return b == 0xEE; }));
    }
}

// The boot sector may claim any geometry; the drive reports the medium's own, so that a
// program can tell a 720K boot sector on a 1.44M medium from a 720K diskette.
TEST_F(DriveDiskServicesTest, GetDeviceParametersReportsTheGeometryOfTheMedium) {
    disk.set_drive_type(0, drive_type_1440k);
    std::vector<uint8_t> padded = blank_diskette_image(3);
    padded.resize(1474560, 0xF6);
    ASSERT_TRUE(disk.insert(0, padded));
    std::vector<uint8_t> block(112, 0x00);
    block[0] = 0x05;
    ASSERT_TRUE(disk.generic_ioctl(1, 0x08, 0x60, block, memory));
    EXPECT_EQ(get_le16(block, 0x07 + 0x08), 2880);  // total sectors
    EXPECT_EQ(get_le16(block, 0x07 + 0x0D), 18);    // sectors per track
    EXPECT_EQ(get_le16(block, 0x07 + 0x0F), 2);     // heads
    EXPECT_EQ(get_le32(block, 0x07 + 0x15), 0u);    // large total sectors
    // The rest is the boot sector's: 720K's media descriptor and FAT size.
    EXPECT_EQ(block[0x07 + 0x0A], 0xF9);
    EXPECT_EQ(get_le16(block, 0x07 + 0x0B), 3);
}

TEST_F(DriveDiskServicesTest, MalformedIoctlCallsFail) {
    insert(0, 4, 4);
    std::vector<uint8_t> params(112, 0x00);
    EXPECT_FALSE(disk.generic_ioctl(1, 0x08, 0x60, params, memory));  // the drive's defaults
    params[0] = 0x05;
    EXPECT_FALSE(disk.generic_ioctl(0, 0x08, 0x60, params, memory));  // the default drive
    EXPECT_FALSE(disk.generic_ioctl(1, 0x09, 0x60, params, memory));  // not a disk drive
    EXPECT_FALSE(disk.generic_ioctl(1, 0x08, 0x42, params, memory));  // format track
    std::vector<uint8_t> short_block(0x25, 0x05);
    EXPECT_FALSE(disk.generic_ioctl(1, 0x08, 0x60, short_block, memory));
    EXPECT_FALSE(disk.generic_ioctl(1, 0x08, 0x40, short_block, memory));
    std::vector<uint8_t> layout = layout_block({1, 2});
    put_le16(layout, 0x26, 3);  // more entries than the block holds
    EXPECT_FALSE(disk.generic_ioctl(1, 0x08, 0x40, layout, memory));
    std::vector<uint8_t> short_track = track_block(0, 0, 0, 18);
    short_track.pop_back();
    EXPECT_FALSE(track(0x61, short_track));
}

TEST_F(DriveDiskServicesTest, FaultsHitOnlyTheirPlace) {
    insert(0, 4, 4);
    insert(1, 4, 4);
    std::array<uint8_t, sector_bytes> sector{};
    disk.inject({.kind = FaultKind::sector_read, .drive = 1, .sector = 7});
    EXPECT_FALSE(disk.absolute_read(1, 7, sector));
    EXPECT_TRUE(disk.absolute_read(1, 6, sector));
    EXPECT_TRUE(disk.absolute_read(0, 7, sector));

    disk.inject({.kind = FaultKind::sector_write, .sector = 3});
    EXPECT_FALSE(disk.absolute_write(0, 3, sector));
    EXPECT_TRUE(disk.absolute_read(0, 3, sector));
    EXPECT_TRUE(disk.absolute_write(0, 4, sector));

    disk.inject({.kind = FaultKind::track_read, .cylinder = 5, .head = 1});
    EXPECT_FALSE(track(0x61, track_block(1, 5, 0, 18)));
    EXPECT_TRUE(track(0x41, track_block(1, 5, 0, 18)));
    EXPECT_TRUE(track(0x61, track_block(0, 5, 0, 18)));
    EXPECT_TRUE(track(0x61, track_block(1, 5, 0, 18), 2));

    // A fault of two times fails two calls and is gone.
    disk.inject({.kind = FaultKind::sector_read, .sector = 0, .times = 2});
    EXPECT_FALSE(read_boot_sector());
    EXPECT_FALSE(read_boot_sector());
    EXPECT_TRUE(read_boot_sector());
}

TEST_F(DriveDiskServicesTest, DisketteCanBeChangedWhenItsBootSectorIsRead) {
    insert(0, 4, 4);
    std::vector<uint8_t> second = blank_diskette_image(3);
    disk.on_boot_sector_read = [&](uint8_t drive) {
        if (drive == 0 && (*disk.image(0))[0x15] == 0xF0) {
            disk.remove(0);
            disk.insert(0, second);
        }
    };
    std::array<uint8_t, sector_bytes> sector{};
    ASSERT_TRUE(disk.absolute_read(0, 0, sector));
    EXPECT_EQ(sector[0x15], 0xF9);
    EXPECT_EQ(disk.image(0)->size(), 737280u);
}

// A drive that keeps no sectors and records when it is asked to flush.
class FlushRecordingDrive : public Drive {
  public:
    uint8_t drive_type() override { return drive_type_1440k; }
    std::optional<MediumGeometry> medium() override { return MediumGeometry{80, 2, 18}; }
    bool write_protected() override { return false; }
    bool read_sectors(uint32_t, std::span<uint8_t>) override { return true; }
    bool write_sectors(uint32_t, std::span<const uint8_t>) override { return true; }
    bool flush(FlushPoint point) override {
        points.push_back(point);
        return flush_result;
    }

    std::vector<FlushPoint> points;
    bool flush_result = true;
};

TEST(DriveFlushTest, DrivesFlushBeforeReadsAfterSectorWritesAtLayoutChangesAndAtAReset) {
    FlushRecordingDrive drive;
    DriveDiskServices services(&drive, nullptr);
    FarMemory memory;
    std::array<uint8_t, 9216> buffer{};
    memory.map(0x2000, buffer);
    std::array<uint8_t, sector_bytes> sector{};
    std::vector<uint8_t> track(13, 0x00);
    put_le16(track, 7, 18);
    put_le16(track, 11, 0x2000);
    std::vector<uint8_t> layout(112, 0x00);
    layout[0] = 0x07;
    std::vector<uint8_t> params(112, 0x00);
    params[0] = 0x05;

    struct Step {
        std::function<bool()> call;
        std::vector<FlushPoint> points;
    };
    const Step steps[] = {
        {[&] { return services.absolute_read(0, 0, sector); }, {FlushPoint::before_read}},
        {[&] { return services.absolute_write(0, 5, sector); }, {FlushPoint::after_sector_write}},
        {[&] { return services.generic_ioctl(1, 0x08, 0x60, params, memory); },
         {FlushPoint::before_read}},
        {[&] { return services.generic_ioctl(1, 0x08, 0x40, layout, memory); },
         {FlushPoint::track_layout_set}},
        {[&] { return services.generic_ioctl(1, 0x08, 0x41, track, memory); }, {}},
        {[&] { return services.generic_ioctl(1, 0x08, 0x61, track, memory); },
         {FlushPoint::before_read}},
        {[&] { return services.disk_reset(); }, {FlushPoint::disk_reset}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        drive.points.clear();
        drive.flush_result = true;
        EXPECT_TRUE(steps[i].call());
        EXPECT_EQ(drive.points, steps[i].points);
        // A drive that cannot flush fails the call that asked for it.
        drive.flush_result = false;
        EXPECT_EQ(steps[i].call(), steps[i].points.empty());
    }
}

}  // namespace
}  // namespace kova
