// A loop device is a real block device: these tests run the block-device drive on one where the
// machine allows it (as root with loop devices), and are skipped elsewhere.
#include "platform/linux/block_drive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <numeric>

#include "tests/support/temporary_directory.h"

namespace kova::linux_provider {
namespace {

using test::read_file;
using test::TemporaryDirectory;
using test::write_file;

constexpr std::size_t image_1440k = 1474560;

class LoopDevice {
  public:
    // Attaches `file` with the extra losetup options; device() is empty when that is refused.
    LoopDevice(const std::string& file, const std::string& options) {
        std::string command = "losetup -f --show " + options + " '" + file + "' 2>/dev/null";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char line[256] = {};
            if (fgets(line, sizeof line, pipe) != nullptr) {
                device_ = line;
                device_.erase(device_.find_last_not_of("\n") + 1);
            }
            if (pclose(pipe) != 0) {
                device_.clear();
            }
        }
    }
    ~LoopDevice() {
        if (!device_.empty()) {
            std::string command = "losetup -d " + device_;
            if (std::system(command.c_str()) != 0) {
                ADD_FAILURE() << "cannot detach " << device_;
            }
        }
    }
    const std::string& device() const { return device_; }

  private:
    std::string device_;
};

#define ATTACH_OR_SKIP(loop)                                                           \
    if ((loop).device().empty()) {                                                     \
        GTEST_SKIP() << "loop devices are not allowed here (losetup failed): skipped"; \
    }

class BlockDriveTest : public ::testing::Test {
  protected:
    std::string image(std::size_t bytes) {
        write_file(file_, std::vector<uint8_t>(bytes, 0xF6));
        return file_;
    }

    TemporaryDirectory dir_;
    std::string file_ = dir_.file("medium.img");
};

TEST_F(BlockDriveTest, WritesReachTheMediumAndReadBackFromIt) {
    LoopDevice loop(image(image_1440k), "");
    ATTACH_OR_SKIP(loop);
    std::vector<uint8_t> track(18 * 512);
    std::iota(track.begin(), track.end(), uint8_t{7});
    {
        BlockDrive drive(loop.device(), std::nullopt);
        ASSERT_TRUE(drive.medium());
        EXPECT_EQ((MediumGeometry{80, 2, 18}), *drive.medium());
        EXPECT_EQ(4, drive.drive_type()) << "not a floppy driver device";
        EXPECT_FALSE(drive.write_protected());

        ASSERT_TRUE(drive.write_sectors(18 * 79 * 2 + 18, track));  // cylinder 79, head 1
        ASSERT_TRUE(drive.flush(FlushPoint::before_read));
        std::vector<uint8_t> back(track.size());
        ASSERT_TRUE(drive.read_sectors(18 * 79 * 2 + 18, back));
        EXPECT_EQ(track, back);
        ASSERT_TRUE(drive.flush(FlushPoint::track_layout_set));
    }
    std::vector<uint8_t> medium = read_file(file_);
    ASSERT_EQ(image_1440k, medium.size());
    EXPECT_TRUE(std::equal(track.begin(), track.end(), medium.end() - track.size()));
    EXPECT_EQ(0xF6, medium[medium.size() - track.size() - 1]);
}

// How many of this process's open files are `device`.
int times_open(const std::string& device) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        count += std::filesystem::read_symlink(entry.path(), error) == device ? 1 : 0;
    }
    return count;
}

// While the program waits for the user the drive holds the device closed, so that a USB drive
// gives up its medium; what was written before is on the medium, and the next use opens the
// device again.
TEST_F(BlockDriveTest, LetGoClosesTheDeviceUntilItsNextUse) {
    LoopDevice loop(image(image_1440k), "");
    ATTACH_OR_SKIP(loop);
    BlockDrive drive(loop.device(), std::nullopt);
    ASSERT_TRUE(drive.medium());
    std::vector<uint8_t> sector(512, 0x5A);
    ASSERT_TRUE(drive.write_sectors(1, sector));
    EXPECT_EQ(1, times_open(loop.device()));

    drive.let_go();
    EXPECT_EQ(0, times_open(loop.device()));
    EXPECT_FALSE(drive.write_protected());
    EXPECT_EQ(0x5A, read_file(file_)[512]);
    ASSERT_EQ((MediumGeometry{80, 2, 18}), drive.medium());
    EXPECT_EQ(1, times_open(loop.device()));

    drive.let_go();
    std::vector<uint8_t> back(512);
    ASSERT_TRUE(drive.read_sectors(1, back));  // a read opens it as well
    EXPECT_EQ(sector, back);
    drive.let_go();
    ASSERT_TRUE(drive.write_sectors(2, sector));
    ASSERT_TRUE(drive.flush(FlushPoint::track_layout_set));
    EXPECT_EQ(0x5A, read_file(file_)[1024]);
}

TEST_F(BlockDriveTest, ReadOnlyDeviceIsAWriteProtectedDiskette) {
    LoopDevice loop(image(image_1440k), "-r");
    ATTACH_OR_SKIP(loop);
    BlockDrive drive(loop.device(), std::nullopt);
    ASSERT_TRUE(drive.medium());
    EXPECT_TRUE(drive.write_protected());
    std::vector<uint8_t> sector(512, 0x00);
    EXPECT_FALSE(drive.write_sectors(0, sector));
    EXPECT_TRUE(drive.read_sectors(0, sector));
    EXPECT_EQ(0xF6, sector[0]);
}

TEST_F(BlockDriveTest, OneSectorOnADeviceOfLargerBlocksLeavesItsNeighbours) {
    LoopDevice loop(image(image_1440k), "-b 4096");
    ATTACH_OR_SKIP(loop);
    {
        BlockDrive drive(loop.device(), std::nullopt);
        ASSERT_TRUE(drive.medium());
        std::vector<uint8_t> sector(512, 0x00);
        ASSERT_TRUE(drive.write_sectors(9, sector));  // in the middle of the second 4K block
        ASSERT_TRUE(drive.flush(FlushPoint::after_sector_write));
        std::vector<uint8_t> back(3 * 512);
        ASSERT_TRUE(drive.read_sectors(8, back));
        EXPECT_EQ(0xF6, back[511]);
        EXPECT_EQ(0x00, back[512]);
        EXPECT_EQ(0x00, back[1023]);
        EXPECT_EQ(0xF6, back[1024]);
    }
    std::vector<uint8_t> medium = read_file(file_);
    EXPECT_EQ(0xF6, medium[9 * 512 - 1]);
    EXPECT_EQ(0x00, medium[9 * 512]);
    EXPECT_EQ(0xF6, medium[10 * 512]);
}

TEST_F(BlockDriveTest, DeviceOfNoDisketteSizeHoldsNoDiskette) {
    LoopDevice loop(image(1 << 20), "");
    ATTACH_OR_SKIP(loop);
    BlockDrive drive(loop.device(), 4);
    EXPECT_FALSE(drive.medium());
    EXPECT_EQ(BlockDrive::Content::size_of_no_format, drive.content());
    EXPECT_EQ(loop.device() + " holds 1048576 bytes, the size of no diskette format",
              drive.why_empty());
}

// Opened only to be read, a device that could be written is a write-protected diskette, and
// nothing reaches its medium.
TEST_F(BlockDriveTest, ReadOnlyAccessNeverWrites) {
    LoopDevice loop(image(image_1440k), "");
    ATTACH_OR_SKIP(loop);
    BlockDrive drive(loop.device(), std::nullopt, "/dev/nvram", BlockDrive::Access::read_only);
    ASSERT_TRUE(drive.medium());
    EXPECT_TRUE(drive.write_protected());
    std::vector<uint8_t> track(18 * 512, 0x00);
    EXPECT_FALSE(drive.write_sectors(0, track));
    ASSERT_TRUE(drive.read_sectors(18, track));
    EXPECT_EQ(0xF6, track[0]);
    EXPECT_EQ(std::vector<uint8_t>(image_1440k, 0xF6), read_file(file_));
}

// A loop device attached to no file opens, but holds nothing: an empty drive. Other tests attach
// loop devices meanwhile, so a free one taken by another before it was opened is passed over.
TEST(BlockDrive, LoopDeviceOfNoFileIsAnEmptyDrive) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string device;
        if (FILE* pipe = popen("losetup -f 2>/dev/null", "r")) {
            char line[256] = {};
            if (fgets(line, sizeof line, pipe) != nullptr) {
                device = line;
                device.erase(device.find_last_not_of("\n") + 1);
            }
            pclose(pipe);
        }
        if (device.empty()) {
            GTEST_SKIP() << "loop devices are not allowed here (losetup -f failed): skipped";
        }
        BlockDrive drive(device, std::nullopt);
        if (drive.content() != BlockDrive::Content::no_medium) {
            continue;
        }
        EXPECT_FALSE(drive.medium());
        EXPECT_EQ("no diskette in the drive", drive.why_no_diskette());
        EXPECT_EQ("no diskette in " + device, drive.why_empty());
        return;
    }
    FAIL() << "no free loop device was an empty drive";
}

TEST(BlockDrive, MissingDeviceIsAnEmptyDrive) {
    BlockDrive drive("/dev/kova-no-such-device", std::nullopt);
    EXPECT_FALSE(drive.medium());
    std::vector<uint8_t> sector(512);
    EXPECT_FALSE(drive.read_sectors(0, sector));
    EXPECT_EQ("/dev/kova-no-such-device cannot be opened: No such file or directory",
              drive.why_empty());
    EXPECT_FALSE(drive.holds_no_medium());  // a device that cannot be opened is not known empty
}

}  // namespace
}  // namespace kova::linux_provider
