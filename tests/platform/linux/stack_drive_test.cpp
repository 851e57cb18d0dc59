#include "platform/linux/stack_drive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "temporary_directory.h"

namespace kova::linux_provider {
namespace {

using std::chrono::milliseconds;
using test::read_file;
using test::TemporaryDirectory;
using test::write_file;

constexpr std::size_t image_1440k = 1474560;
constexpr std::size_t image_720k = 737280;

class StackDriveTest : public ::testing::Test {
  protected:
    void blank(const std::string& name, std::size_t bytes = image_1440k) {
        write_file(dir_.file(name), std::vector<uint8_t>(bytes, 0xF6));
    }
    std::string name_in(StackDrive& drive) {
        std::string path = drive.current_path();
        return path.empty() ? "" : std::filesystem::path(path).filename().string();
    }
    // What the transfer does to a diskette: identify it, then write a sector.
    void identify_and_write(StackDrive& drive) {
        drive.before_boot_sector_read();
        std::vector<uint8_t> sector(512, 0xAA);
        ASSERT_TRUE(drive.write_sectors(0, sector));
        ASSERT_TRUE(drive.flush(FlushPoint::track_layout_set));
    }

    TemporaryDirectory dir_;
};

TEST_F(StackDriveTest, WrittenDiskettesAreReplacedInNameOrder) {
    blank("blank02.img");
    blank("blank01.img");
    blank("blank03.img");
    StackDrive drive(dir_.path().string(), std::nullopt, milliseconds(0));
    EXPECT_EQ("blank01.img", name_in(drive));

    drive.before_boot_sector_read();
    EXPECT_EQ("blank01.img", name_in(drive)) << "only a written diskette is taken out";

    identify_and_write(drive);
    EXPECT_EQ("blank01.img", name_in(drive));
    EXPECT_EQ(0xAA, read_file(dir_.file("blank01.img"))[0]);
    identify_and_write(drive);
    EXPECT_EQ("blank02.img", name_in(drive));
    identify_and_write(drive);
    EXPECT_EQ("blank03.img", name_in(drive));

    drive.before_boot_sector_read();
    EXPECT_EQ("", name_in(drive));
    EXPECT_FALSE(drive.medium());
    std::vector<uint8_t> sector(512);
    EXPECT_FALSE(drive.read_sectors(0, sector));
    EXPECT_FALSE(drive.write_sectors(0, sector));

    blank("blank04.img");  // more blanks brought to a used-up stack
    blank("blank00.img");  // never before one already taken out
    drive.before_boot_sector_read();
    EXPECT_EQ("blank04.img", name_in(drive));
}

TEST_F(StackDriveTest, OnlyDisketteImagesAreInTheStack) {
    blank(".hidden.img");
    blank("b.img");
    write_file(dir_.file("a-notes.txt"), {'h', 'i'});
    std::filesystem::create_directory(dir_.path() / "a-dir");
    StackDrive drive(dir_.path().string(), std::nullopt, milliseconds(0));
    EXPECT_EQ("b.img", name_in(drive));
}

TEST_F(StackDriveTest, TypeComesFromTheFirstImage) {
    blank("a.img", image_720k);
    blank("b.img", image_1440k);
    EXPECT_EQ(3, StackDrive(dir_.path().string(), std::nullopt, milliseconds(0)).drive_type());
    EXPECT_EQ(4, StackDrive(dir_.path().string(), 4, milliseconds(0)).drive_type());

    TemporaryDirectory empty;
    StackDrive none(empty.path().string(), std::nullopt, milliseconds(0));
    EXPECT_EQ(4, none.drive_type());
    EXPECT_FALSE(none.medium());
}

TEST_F(StackDriveTest, ProtectedDisketteIsNotWrittenAndStaysIn) {
    blank("a.img");
    blank("b.img");
    chmod(dir_.file("a.img").c_str(), 0444);
    StackDrive drive(dir_.path().string(), std::nullopt, milliseconds(0));
    EXPECT_TRUE(drive.write_protected());
    std::vector<uint8_t> sector(512, 0xAA);
    EXPECT_FALSE(drive.write_sectors(0, sector));
    drive.before_boot_sector_read();
    EXPECT_EQ("a.img", name_in(drive));
    EXPECT_EQ(0xF6, read_file(dir_.file("a.img"))[0]);
}

}  // namespace
}  // namespace kova::linux_provider
