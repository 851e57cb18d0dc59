#include "platform/linux/ending_reasons.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "platform/linux/block_drive.h"
#include "platform/linux/image_drive.h"
#include "platform/linux/stack_drive.h"
#include "tests/support/temporary_directory.h"

namespace kova::linux_provider {
namespace {

using std::chrono::milliseconds;

constexpr std::size_t image_1440k = 1474560;

using test::write_file;

class EndingReasonsTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir_.file(name); }
    ImageDrive image_drive(const std::string& name, std::optional<uint8_t> type = {}) {
        return ImageDrive(path(name), type, milliseconds(0));
    }

    test::TemporaryDirectory dir_;
};

TEST_F(EndingReasonsTest, AnUnreadableDisketteSaysWhatStandsInTheDrive) {
    write_file(path("short.img"), std::vector<uint8_t>(1000, 0));
    write_file(path("big.img"), std::vector<uint8_t>(image_1440k, 0));
    std::filesystem::create_directory(path("stack"));

    ImageDrive missing = image_drive("missing.img");
    EXPECT_EQ(unreadable_diskette_reason('A', &missing),
              "drive A: is empty: there is no file " + path("missing.img"));
    ImageDrive cut = image_drive("short.img");
    EXPECT_EQ(unreadable_diskette_reason('B', &cut),
              "drive B: is empty: " + path("short.img") +
                  " is not a diskette image: 1000 bytes is the size of no format");
    StackDrive stack(path("stack"), std::nullopt, milliseconds(0));
    EXPECT_EQ(unreadable_diskette_reason('A', &stack),
              "drive A: is empty: no blank diskette image is left in the stack " + path("stack") +
                  " (kovatool mkblank --count=N --directory=" + path("stack") + " makes more)");
    ImageDrive narrow = image_drive("big.img", drive_type_720k);
    EXPECT_EQ(unreadable_diskette_reason('A', &narrow),
              "drive A: is a 720K drive and cannot read the 1.44M diskette " + path("big.img") +
                  "; --type-a=1.44M makes it one that can");
    ImageDrive readable = image_drive("big.img");
    EXPECT_EQ(unreadable_diskette_reason('A', &readable),
              "the diskette in drive A: (" + path("big.img") + ") cannot be read");
    EXPECT_EQ(unreadable_diskette_reason('B', nullptr),
              "there is no drive B:; --drive-b=PATH puts one there");
    // A device that is there but cannot be used is not called empty.
    BlockDrive closed("/dev/kova-no-such-device", std::nullopt);
    EXPECT_EQ(unreadable_diskette_reason('A', &closed),
              "drive A: /dev/kova-no-such-device cannot be opened: No such file or directory");
}

// The drive-access dialog speaks of the drive only: where the diskette refused the writes, the
// line after the final message says that it is write-protected.
TEST_F(EndingReasonsTest, AFailedDriveGivenUpNamesTheWriteProtection) {
    write_file(path("open.img"), std::vector<uint8_t>(image_1440k, 0));
    write_file(path("protected.img"), std::vector<uint8_t>(image_1440k, 0));
    std::filesystem::permissions(path("protected.img"), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read);
    ImageDrive protected_drive = image_drive("protected.img");
    EXPECT_EQ(drive_failure_reason('A', &protected_drive),
              "drive A: the diskette is write-protected");
    ImageDrive open = image_drive("open.img");
    EXPECT_EQ(drive_failure_reason('B', &open), "");
    EXPECT_EQ(drive_failure_reason('B', nullptr), "");
}

TEST_F(EndingReasonsTest, NoCompatibleDriveNamesTheOptionThatGivesOne) {
    write_file(path("big.img"), std::vector<uint8_t>(image_1440k, 0));
    ImageDrive full = image_drive("big.img");    // a 1.44M drive with a 1.44M diskette
    ImageDrive empty = image_drive("none.img");  // a 1.44M drive, empty
    EXPECT_EQ(no_compatible_drive_reason(1, "360 Kbyte", &full, &empty),
              "no drive takes 360 Kbyte diskettes (drive A: is a 1.44M drive, drive B: is a "
              "1.44M drive); --type-b=360K makes drive B: one");
    EXPECT_EQ(no_compatible_drive_reason(2, "1.2 Mbyte", &full, nullptr),
              "no drive takes 1.2 Mbyte diskettes (drive A: is a 1.44M drive, there is no drive "
              "B:); --type-a=1.2M makes drive A: one");
    EXPECT_EQ(no_compatible_drive_reason(4, "1.44 Mbyte", nullptr, nullptr),
              "no drive takes 1.44 Mbyte diskettes (there is no drive A:, there is no drive B:); "
              "--drive-a=PATH --type-a=1.44M gives one");
    EXPECT_EQ(no_compatible_drive_reason(5, "160 Kbyte", &full, &empty),
              "no type of drive writes 160 Kbyte diskettes");
}

TEST_F(EndingReasonsTest, ANameThatFindsNoArchiveFile) {
    std::filesystem::create_directory(path("dir._01"));
    ASSERT_EQ(mkfifo(path("FIFO._02").c_str(), 0600), 0);
    write_file(path("plain._03"), {'x'});  // found, but the search could not take it
    EXPECT_EQ(archive_not_found_reason(""), "no archive file was named: /F:NAME names one");
    EXPECT_EQ(archive_not_found_reason(path("missing._01")),
              "there is no file " + path("missing._01"));
    EXPECT_EQ(archive_not_found_reason(path("DIR._01")),
              path("dir._01") + " is not a regular file");
    EXPECT_EQ(archive_not_found_reason(path("fifo._02")),
              path("FIFO._02") + " is not a regular file");
    EXPECT_EQ(archive_not_found_reason(path("plain._03")), path("plain._03") + " cannot be read");
}

TEST_F(EndingReasonsTest, NamesFromOutsideHaveTheirControlCharactersShown) {
    EXPECT_EQ(not_an_archive_reason("A\x1b[2JB"), "A\\x1B[2JB is not a KOVA archive file");
    EXPECT_EQ(bad_drive_letter_reason("/D:\x07"),
              "/D:\\x07 names no drive kova writes to: only /D:A and /D:B");
}

}  // namespace
}  // namespace kova::linux_provider
