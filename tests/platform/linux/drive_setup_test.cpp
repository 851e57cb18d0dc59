#include "platform/linux/drive_setup.h"

#include <gtest/gtest.h>

#include "platform/linux/image_drive.h"
#include "platform/linux/stack_drive.h"
#include "tests/support/temporary_directory.h"

namespace kova::linux_provider {
namespace {

using std::chrono::milliseconds;
using test::TemporaryDirectory;
using test::write_file;

class DriveSetupTest : public ::testing::Test {
  protected:
    Result<std::unique_ptr<LinuxDrive>> set_up(const std::string& path) {
        return set_up_drive(path, dir_.file("fd0"), std::nullopt, milliseconds(0));
    }
    TemporaryDirectory dir_;
};

TEST_F(DriveSetupTest, PathKindChoosesTheDrive) {
    write_file(dir_.file("a.img"), std::vector<uint8_t>(737280));
    std::filesystem::create_directory(dir_.path() / "stack");

    Result<std::unique_ptr<LinuxDrive>> image = set_up(dir_.file("a.img"));
    EXPECT_EQ("", image.error);
    ASSERT_NE(nullptr, dynamic_cast<ImageDrive*>(image.value.get()));
    EXPECT_EQ(3, image.value->drive_type());

    Result<std::unique_ptr<LinuxDrive>> missing = set_up(dir_.file("later.img"));
    ASSERT_NE(nullptr, dynamic_cast<ImageDrive*>(missing.value.get()));
    EXPECT_FALSE(missing.value->medium());

    Result<std::unique_ptr<LinuxDrive>> stack = set_up(dir_.file("stack"));
    EXPECT_NE(nullptr, dynamic_cast<StackDrive*>(stack.value.get()));
}

TEST_F(DriveSetupTest, RefusesWhatCannotBeADrive) {
    write_file(dir_.file("odd.img"), std::vector<uint8_t>(1000));
    Result<std::unique_ptr<LinuxDrive>> odd = set_up(dir_.file("odd.img"));
    EXPECT_EQ(nullptr, odd.value);
    EXPECT_EQ(dir_.file("odd.img") +
                  ": 1000 bytes is not the size of a diskette image (160K, 180K, 320K, 360K, "
                  "720K, 1.2M or 1.44M)",
              odd.error);

    Result<std::unique_ptr<LinuxDrive>> device = set_up("/dev/null");
    EXPECT_EQ(nullptr, device.value);
    EXPECT_EQ("/dev/null: not an image file, a block device or a directory", device.error);

    EXPECT_NE("", set_up("").error);
}

TEST_F(DriveSetupTest, WithoutAPathTheDefaultDeviceOrNoDrive) {
    Result<std::unique_ptr<LinuxDrive>> none =
        set_up_drive(std::nullopt, dir_.file("fd0"), std::nullopt, milliseconds(0));
    EXPECT_EQ(nullptr, none.value);
    EXPECT_EQ("", none.error);
    write_file(dir_.file("fd0"), std::vector<uint8_t>(1474560));  // not a block device
    EXPECT_EQ(nullptr,
              set_up_drive(std::nullopt, dir_.file("fd0"), std::nullopt, milliseconds(0)).value);
}

TEST(DriveDelay, AcceptsMillisecondsUpToTenSeconds) {
    EXPECT_EQ(milliseconds(0), parse_drive_delay("0"));
    EXPECT_EQ(milliseconds(200), parse_drive_delay("200"));
    EXPECT_EQ(milliseconds(10000), parse_drive_delay("10000"));
    for (const char* bad : {"", "-1", "10001", "2s", "0.5", " 1"}) {
        EXPECT_FALSE(parse_drive_delay(bad)) << '"' << bad << '"';
    }
}

}  // namespace
}  // namespace kova::linux_provider
