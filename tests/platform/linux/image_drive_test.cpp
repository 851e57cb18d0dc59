#include "platform/linux/image_drive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <numeric>

#include "tests/support/temporary_directory.h"

namespace kova::linux_provider {
namespace {

using std::chrono::milliseconds;
using test::read_file;
using test::TemporaryDirectory;
using test::write_file;

constexpr uint32_t image_1440k = 1474560;

class ImageDriveTest : public ::testing::Test {
  protected:
    std::string image(std::size_t bytes, uint8_t fill = 0xF6) {
        write_file(path_, std::vector<uint8_t>(bytes, fill));
        return path_;
    }

    TemporaryDirectory dir_;
    std::string path_ = dir_.file("disk.img");
};

TEST_F(ImageDriveTest, FormatComesFromTheSize) {
    struct Case {
        uint32_t bytes;
        MediumGeometry geometry;
        uint8_t native_type;
    } cases[] = {
        {163840, {40, 1, 8}, 1},   {184320, {40, 1, 9}, 1}, {327680, {40, 2, 8}, 1},
        {368640, {40, 2, 9}, 1},   {737280, {80, 2, 9}, 3}, {1228800, {80, 2, 15}, 2},
        {1474560, {80, 2, 18}, 4},
    };
    for (const Case& c : cases) {
        ImageDrive drive(image(c.bytes), std::nullopt, milliseconds(0));
        ASSERT_TRUE(drive.medium()) << c.bytes;
        EXPECT_EQ(c.geometry, *drive.medium()) << c.bytes;
        EXPECT_EQ(c.native_type, drive.drive_type()) << c.bytes;
        EXPECT_FALSE(drive.write_protected());
    }
}

TEST_F(ImageDriveTest, OtherSizeOrMissingFileIsAnEmptyDrive) {
    ImageDrive odd(image(1474560 + 512), std::nullopt, milliseconds(0));
    EXPECT_FALSE(odd.medium());
    std::vector<uint8_t> sector(512);
    EXPECT_FALSE(odd.read_sectors(0, sector));

    ImageDrive missing(dir_.file("none.img"), std::nullopt, milliseconds(0));
    EXPECT_FALSE(missing.medium());
    EXPECT_EQ(4, missing.drive_type());
}

TEST_F(ImageDriveTest, DiskettePutInLaterIsSeenAtTheNextBootSectorRead) {
    ImageDrive drive(path_, std::nullopt, milliseconds(0));
    EXPECT_FALSE(drive.medium());
    image(737280);
    EXPECT_FALSE(drive.medium()) << "nothing changes between boot sector reads";
    drive.before_boot_sector_read();
    ASSERT_TRUE(drive.medium());
    EXPECT_EQ(80 * 2 * 9, drive.medium()->total_sectors());
}

TEST_F(ImageDriveTest, SectorsAreReadAndWrittenInPlace) {
    ImageDrive drive(image(image_1440k, 0x00), std::nullopt, milliseconds(0));
    std::vector<uint8_t> track(18 * 512);
    std::iota(track.begin(), track.end(), uint8_t{1});
    ASSERT_TRUE(drive.write_sectors(36, track));  // cylinder 1, head 0
    ASSERT_TRUE(drive.flush(FlushPoint::track_layout_set));

    std::vector<uint8_t> file = read_file(path_);
    ASSERT_EQ(image_1440k, file.size());
    EXPECT_TRUE(std::equal(track.begin(), track.end(), file.begin() + 36 * 512));
    EXPECT_EQ(0x00, file[36 * 512 - 1]);
    EXPECT_EQ(0x00, file[54 * 512]);

    std::vector<uint8_t> back(512);
    ASSERT_TRUE(drive.read_sectors(37, back));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), track.begin() + 512));
}

TEST_F(ImageDriveTest, FileWithoutWritePermissionIsWriteProtected) {
    image(image_1440k, 0xF6);
    chmod(path_.c_str(), 0444);
    ImageDrive drive(path_, std::nullopt, milliseconds(0));
    ASSERT_TRUE(drive.medium());
    EXPECT_TRUE(drive.write_protected());
    std::vector<uint8_t> sector(512, 0x00);
    EXPECT_FALSE(drive.write_sectors(0, sector));
    EXPECT_TRUE(drive.read_sectors(0, sector));
    EXPECT_EQ(std::vector<uint8_t>(image_1440k, 0xF6), read_file(path_));

    chmod(path_.c_str(), 0644);  // the tab of the diskette moved back
    drive.before_boot_sector_read();
    EXPECT_FALSE(drive.write_protected());
}

TEST_F(ImageDriveTest, TypeGivenOnTheCommandLineWins) {
    ImageDrive drive(image(368640), 2, milliseconds(0));
    EXPECT_EQ(2, drive.drive_type());
}

TEST_F(ImageDriveTest, DelayIsSpentPerTrackTouched) {
    ImageDrive drive(image(image_1440k), std::nullopt, milliseconds(30));
    std::vector<uint8_t> two_tracks(2 * 18 * 512);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(drive.read_sectors(17, std::span(two_tracks).first(2 * 512)));  // crosses a track
    ASSERT_TRUE(drive.write_sectors(36, two_tracks));
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(4 * 30));
}

}  // namespace
}  // namespace kova::linux_provider
