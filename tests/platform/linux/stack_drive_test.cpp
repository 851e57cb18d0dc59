#include "platform/linux/stack_drive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "tests/fat/fat_tools.h"
#include "tests/support/temporary_directory.h"

namespace kova::linux_provider {
namespace {

using std::chrono::milliseconds;
using test::TemporaryDirectory;

// A stack of images made by mkfs.fat and mtools, and a drive on it that is given the calls the
// disk services give it for an identification and a transfer.
class StackDriveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mkfs_ = find_tool("mkfs.fat");
        mcopy_ = find_tool("mcopy");
        if (!mkfs_ || !mcopy_) {
            GTEST_SKIP() << "dosfstools or mtools is not installed";
        }
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
    }

    std::string blank(const std::string& name, int kbytes = 1440) {
        return blank_at(stack_.file(name), kbytes);
    }
    std::string blank_at(const std::string& path, int kbytes = 1440) {
        ToolRun made = run_tool(*mkfs_, {"-C", path, std::to_string(kbytes)});
        EXPECT_EQ(made.status, 0) << made.output;
        return path;
    }
    // A diskette written before: a blank with a file on it.
    std::string written_before(const std::string& name) {
        std::string image = blank(name);
        std::string file = elsewhere_.file("README.TXT");
        write_file(file, {'h', 'i'});
        ToolRun copied = run_tool(*mcopy_, {"-i", image, file, "::"});
        EXPECT_EQ(copied.status, 0) << copied.output;
        return image;
    }
    StackDrive drive(std::optional<uint8_t> type = std::nullopt) {
        return StackDrive(stack_.path().string(), type, milliseconds(0), &source_);
    }
    static std::string name_in(StackDrive& drive) {
        std::string path = drive.current_path();
        return path.empty() ? "" : std::filesystem::path(path).filename().string();
    }
    // The set loop opens archive file `name` for the diskettes written from it.
    void open_archive(const std::string& name) {
        source_.name = name;
        ++source_.openings;
    }
    // A transfer as the disk services make it: the layout set, the tracks written, and, when it
    // runs to its end, a disk reset and the layout set again.
    static void transfer(StackDrive& drive, bool to_the_end = true) {
        drive.before_boot_sector_read();
        ASSERT_TRUE(drive.flush(FlushPoint::track_layout_set));
        std::vector<uint8_t> track(18 * 512, 0xAA);
        ASSERT_TRUE(drive.write_sectors(18, track));
        if (to_the_end) {
            ASSERT_TRUE(drive.flush(FlushPoint::disk_reset));
            ASSERT_TRUE(drive.flush(FlushPoint::track_layout_set));
        }
    }
    // The invalidation: a sector written on its own, then flushed.
    static void invalidate(StackDrive& drive) {
        std::vector<uint8_t> sector(512, 0);
        ASSERT_TRUE(drive.write_sectors(1, sector));
        ASSERT_TRUE(drive.flush(FlushPoint::after_sector_write));
    }
    std::vector<std::string> stack_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(stack_.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::optional<std::string> mkfs_, mcopy_;
    TemporaryDirectory stack_;
    TemporaryDirectory elsewhere_;
    OpenedFile source_;
};

TEST_F(StackDriveTest, OnlyBlankRegularImagesAreOffered) {
    written_before("a-written.img");
    std::string outside = blank_at(elsewhere_.file("outside.img"));
    std::filesystem::create_symlink(outside, stack_.file("b-link.img"));
    ASSERT_EQ(mkfifo(stack_.file("c-fifo.img").c_str(), 0600), 0);
    std::filesystem::create_directory(stack_.file("d-dir.img"));
    write_file(stack_.file("e-notes.txt"), {'h', 'i'});
    blank(".hidden.img");
    // A blank with a second name elsewhere: writing it would write over that file too.
    std::filesystem::create_hard_link(blank("e-linked.img"), elsewhere_.file("linked.img"));
    blank("f-blank.img");
    blank("g-blank.img");
    StackDrive stack = drive();
    EXPECT_EQ(name_in(stack), "f-blank.img");
}

// Looked at again at the next identification, the blank in the drive must still be the file
// that was offered: one put in its place meanwhile (a hard link to a diskette kept elsewhere,
// renamed over it) is looked at afresh, and refused for its second name.
TEST_F(StackDriveTest, ABlankLookedAtAgainIsStillTheFileOffered) {
    blank("a-blank.img");
    blank("b-blank.img");
    StackDrive stack = drive();
    EXPECT_EQ(name_in(stack), "a-blank.img");
    const std::string kept = blank_at(elsewhere_.file("kept.img"));
    std::filesystem::create_hard_link(kept, stack_.file("swap.img"));
    std::filesystem::rename(stack_.file("swap.img"), stack_.file("a-blank.img"));
    stack.before_boot_sector_read();
    EXPECT_EQ(name_in(stack), "b-blank.img");
}

// A blank named a.IMA became NAME._01.img: a tool that lists *.IMA no longer found it.
TEST_F(StackDriveTest, ARenamedDisketteKeepsItsEnding) {
    blank("a.IMA");
    blank("b.img");
    blank("c");
    StackDrive stack = drive();
    for (const char* archive : {"SET._01", "SET._02", "SET._03"}) {
        open_archive(archive);
        transfer(stack);
    }
    stack.before_boot_sector_read();
    EXPECT_EQ(stack_names(),
              (std::vector<std::string>{"SET._01.IMA", "SET._02.img", "SET._03.img"}));
}

TEST_F(StackDriveTest, WrittenDiskettesAreRenamedAfterTheirArchiveFile) {
    blank("blank-001.img");
    blank("blank-002.img");
    blank("blank-003.img");
    StackDrive stack = drive();
    stack.before_boot_sector_read();
    EXPECT_EQ(name_in(stack), "blank-001.img") << "only a written diskette is taken out";

    open_archive("SET._01");
    transfer(stack);
    EXPECT_EQ(name_in(stack), "blank-001.img");
    transfer(stack);  // the laser-label image behind it, from the same opening of the file
    EXPECT_EQ(name_in(stack), "blank-002.img");
    source_.name.clear();  // closed
    open_archive("SET._02");
    transfer(stack);
    stack.before_boot_sector_read();
    EXPECT_EQ(name_in(stack), "");
    EXPECT_EQ(stack_names(),
              (std::vector<std::string>{"SET._01.img", "SET._01.label.img", "SET._02.img"}));
    EXPECT_EQ(read_file(stack_.file("SET._01.img"))[18 * 512], 0xAA);

    EXPECT_FALSE(stack.medium());
    std::vector<uint8_t> sector(512);
    EXPECT_FALSE(stack.read_sectors(0, sector));
    EXPECT_FALSE(stack.write_sectors(0, sector));

    blank("blank-004.img");  // more blanks brought to a used-up stack
    stack.before_boot_sector_read();
    EXPECT_EQ(name_in(stack), "blank-004.img");
}

TEST_F(StackDriveTest, AFailedDisketteKeepsItsNameAndIsNotOfferedAgain) {
    blank("blank-001.img");
    blank("blank-002.img");
    blank("blank-003.img");
    StackDrive stack = drive();
    open_archive("SET._01");
    transfer(stack);
    invalidate(stack);  // the checksum did not match
    transfer(stack);
    EXPECT_EQ(name_in(stack), "blank-002.img");
    transfer(stack, false);  // stopped before its end
    EXPECT_EQ(name_in(stack), "blank-003.img");
    stack.before_boot_sector_read();
    EXPECT_EQ(name_in(stack), "") << "the failed diskettes look blank, but were taken out";
    EXPECT_EQ(stack_names(),
              (std::vector<std::string>{"SET._01.label.img", "blank-001.img", "blank-003.img"}));
}

TEST_F(StackDriveTest, ANameTakenIsNeverReplaced) {
    std::string earlier = written_before("SET._01.img");
    std::vector<uint8_t> before = read_file(earlier);
    blank("blank-001.img");
    {
        StackDrive stack = drive();
        EXPECT_EQ(name_in(stack), "blank-001.img");
        open_archive("SET._01");
        transfer(stack);
    }  // the last diskette is renamed when the drive is put away
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"SET._01-2.img", "SET._01.img"}));
    EXPECT_EQ(read_file(earlier), before);
}

TEST_F(StackDriveTest, ALinkPutInPlaceOfTheDisketteIsNotFollowed) {
    std::string outside = blank_at(elsewhere_.file("outside.img"));
    std::vector<uint8_t> before = read_file(outside);
    blank("a.img");
    blank("b.img");
    StackDrive stack = drive();
    EXPECT_EQ(name_in(stack), "a.img");
    std::filesystem::remove(stack_.file("a.img"));
    std::filesystem::create_symlink(outside, stack_.file("a.img"));
    open_archive("SET._01");
    transfer(stack);
    EXPECT_EQ(name_in(stack), "b.img");
    EXPECT_EQ(read_file(outside), before);
}

// A stack of 1.44M, 1.44M and 720K blanks for a set of 1.44M, 720K and 1.44M diskettes: for
// diskette 2 the stack offered blank-002 (1.44M) again at every Enter, and the run went on only
// when the user moved the file away. A blank the identification refuses is replaced by the next
// that was not refused since the user last answered, after it in name order and then before it.
TEST_F(StackDriveTest, ARefusedBlankMakesWayForTheNextOne) {
    blank("blank-001.img");
    blank("blank-002.img");
    blank("blank-003.img", 720);
    blank("blank-004.img");
    StackDrive stack = drive();
    open_archive("SET._01");
    transfer(stack);  // diskette 1 onto blank-001
    open_archive("SET._02");
    stack.before_boot_sector_read();
    EXPECT_EQ(name_in(stack), "blank-002.img");
    // Diskette 2 is a 720K one: blank-002 is refused, blank-003 fits.
    ASSERT_TRUE(stack.change_diskette());
    EXPECT_EQ(name_in(stack), "blank-003.img");
    transfer(stack);  // its identification keeps blank-003 in
    open_archive("SET._03");
    stack.before_boot_sector_read();
    EXPECT_EQ(name_in(stack), "blank-002.img");
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"SET._01.img", "SET._02.img",
                                                       "blank-002.img", "blank-004.img"}));
}

TEST_F(StackDriveTest, WhenEveryBlankWasRefusedTheUserIsAskedAndTheRoundStartsAgain) {
    blank("blank-001.img");
    blank("blank-002.img", 720);
    blank("blank-003.img");
    StackDrive stack = drive();
    stack.before_boot_sector_read();
    ASSERT_TRUE(stack.change_diskette());
    EXPECT_EQ(name_in(stack), "blank-002.img");
    stack.before_boot_sector_read();
    ASSERT_TRUE(stack.change_diskette());
    EXPECT_EQ(name_in(stack), "blank-003.img");
    stack.before_boot_sector_read();
    // None left that was not refused: the user is asked, and blank-003 stays in.
    EXPECT_FALSE(stack.change_diskette());
    EXPECT_EQ(name_in(stack), "blank-003.img");
    // After the answer every blank may be offered again, the one after blank-003 first.
    stack.before_boot_sector_read();
    ASSERT_TRUE(stack.change_diskette());
    EXPECT_EQ(name_in(stack), "blank-001.img");
}

TEST_F(StackDriveTest, TypeComesFromTheFirstBlank) {
    written_before("a.img");  // 1.44M, but not offered
    blank("b.img", 720);
    blank("c.img", 1440);
    EXPECT_EQ(3, drive().drive_type());
    EXPECT_EQ(4, drive(4).drive_type());

    TemporaryDirectory empty;
    StackDrive none(empty.path().string(), std::nullopt, milliseconds(0));
    EXPECT_EQ(4, none.drive_type());
    EXPECT_FALSE(none.medium());
}

TEST_F(StackDriveTest, ProtectedDisketteIsNotWrittenAndStaysIn) {
    std::string protected_image = blank("a.img");
    blank("b.img");
    chmod(protected_image.c_str(), 0444);
    std::vector<uint8_t> before = read_file(protected_image);
    StackDrive stack = drive();
    EXPECT_TRUE(stack.write_protected());
    std::vector<uint8_t> sector(512, 0xAA);
    EXPECT_FALSE(stack.write_sectors(0, sector));
    stack.before_boot_sector_read();
    EXPECT_EQ(name_in(stack), "a.img");
    EXPECT_EQ(read_file(protected_image), before);
}

}  // namespace
}  // namespace kova::linux_provider
