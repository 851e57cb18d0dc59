#pragma once
// What every provider's disk services promise over a drive A: holding a diskette image, as
// cases written once and run against each provider. A provider's tests instantiate
// DiskContractTest with a class that has
//
//   DiskServices& disk();
//   void insert(std::vector<uint8_t> image);  // a diskette into drive A: (a 1.44M drive)
//   void eject();                             // drive A: empty
//   std::vector<uint8_t> image();             // what the diskette in drive A: holds now

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "format/blank_format.h"
#include "platform/disk.h"
#include "platform/little_endian.h"
#include "tests/platform/ioctl_blocks.h"

namespace kova::test {

template <typename Drives>
class DiskContractTest : public ::testing::Test {
  protected:
    static constexpr uint16_t write_segment = 0x2000;
    static constexpr uint16_t read_segment = 0x3000;

    DiskContractTest() {
        memory.map(write_segment, written);
        memory.map(read_segment, read_back);
        drives.insert(blank_diskette_image(4));
    }

    DiskServices& disk() { return drives.disk(); }
    bool ioctl(uint8_t minor, std::vector<uint8_t>& block) {
        return disk().generic_ioctl(1, ioctl_category_disk, minor, block, memory);
    }

    Drives drives;
    FarMemory memory;
    std::array<uint8_t, 9216> written{};
    std::array<uint8_t, 9216> read_back{};
};

TYPED_TEST_SUITE_P(DiskContractTest);

TYPED_TEST_P(DiskContractTest, SectorsOfTheMediumAreReadAndWritten) {
    DiskServices& disk = this->disk();
    std::array<uint8_t, sector_bytes> sector{};
    ASSERT_TRUE(disk.absolute_read(0, 0, sector));
    const std::vector<uint8_t> blank = blank_diskette_image(4);
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), blank.begin()));

    sector.fill(0xA5);
    EXPECT_TRUE(disk.absolute_write(0, 100, sector));
    EXPECT_TRUE(disk.absolute_read(0, 2879, sector));
    EXPECT_FALSE(disk.absolute_read(0, 2880, sector));  // past the medium
    EXPECT_FALSE(disk.absolute_read(1, 0, sector));     // no drive B:
    EXPECT_TRUE(disk.disk_reset());
    const std::vector<uint8_t> image = this->drives.image();
    ASSERT_EQ(image.size(), 1474560u);
    EXPECT_TRUE(std::all_of(image.begin() + 100 * sector_bytes, image.begin() + 101 * sector_bytes,
                            [](uint8_t b) { return b == 0xA5; }));
    EXPECT_EQ(image[99 * sector_bytes + 511], blank[99 * sector_bytes + 511]);
    EXPECT_EQ(image[101 * sector_bytes], blank[101 * sector_bytes]);
}

TYPED_TEST_P(DiskContractTest, MediumParametersAreTheMediumsOwn) {
    std::vector<uint8_t> block(device_params_bytes, 0x00);
    block[0] = 0x01;  // the medium's parameters
    ASSERT_TRUE(this->ioctl(ioctl_get_device_parameters, block));
    auto bpb = std::span<const uint8_t>(block).subspan(device_params_bpb, bpb_bytes);
    EXPECT_EQ(get_le16(bpb, 0), sector_bytes);
    EXPECT_EQ(get_le16(bpb, bpb_sectors_per_track), 18);
    EXPECT_EQ(get_le16(bpb, bpb_heads), 2);
    EXPECT_EQ(get_le16(bpb, bpb_total_sectors), 2880);
}

TYPED_TEST_P(DiskContractTest, WholeTracksGoThroughTheLayoutSet) {
    std::vector<uint16_t> sectors;
    for (uint16_t sector = 1; sector <= 18; ++sector) {
        sectors.push_back(sector);
    }
    std::vector<uint8_t> layout = layout_block(sectors);
    ASSERT_TRUE(this->ioctl(ioctl_set_device_parameters, layout));
    for (std::size_t i = 0; i < this->written.size(); ++i) {
        this->written[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    std::vector<uint8_t> write = track_block(1, 2, 0, 18, {0, this->write_segment});
    ASSERT_TRUE(this->ioctl(ioctl_write_track, write));
    std::vector<uint8_t> read = track_block(1, 2, 0, 18, {0, this->read_segment});
    ASSERT_TRUE(this->ioctl(ioctl_read_track, read));
    EXPECT_EQ(this->read_back, this->written);
    std::vector<uint8_t> outside = track_block(0, 80, 0, 18, {0, this->read_segment});
    EXPECT_FALSE(this->ioctl(ioctl_read_track, outside));

    ASSERT_TRUE(this->disk().disk_reset());
    const std::vector<uint8_t> image = this->drives.image();
    const std::size_t track_start = (2 * 2 + 1) * 18 * sector_bytes;  // cylinder 2, head 1
    EXPECT_TRUE(
        std::equal(this->written.begin(), this->written.end(), image.begin() + track_start));
}

TYPED_TEST_P(DiskContractTest, EmptyDriveFailsEveryCall) {
    this->drives.eject();
    DiskServices& disk = this->disk();
    std::array<uint8_t, sector_bytes> sector{};
    EXPECT_FALSE(disk.absolute_read(0, 0, sector));
    EXPECT_FALSE(disk.absolute_write(0, 0, sector));
    std::vector<uint8_t> block(device_params_bytes, 0x00);
    block[0] = 0x01;
    EXPECT_FALSE(this->ioctl(ioctl_get_device_parameters, block));
}

REGISTER_TYPED_TEST_SUITE_P(DiskContractTest, SectorsOfTheMediumAreReadAndWritten,
                            MediumParametersAreTheMediumsOwn, WholeTracksGoThroughTheLayoutSet,
                            EmptyDriveFailsEveryCall);

}  // namespace kova::test
