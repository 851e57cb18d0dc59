// The endings whose reason no screen shows: each run notes why, for the provider to say it
// after the final message; endings that a screen explains note nothing.

#include <gtest/gtest.h>

#include "tests/support/scenario.h"

namespace kova::test {
namespace {

using namespace keys;

constexpr MediaType k360 = 1;
constexpr MediaType k144 = 4;

class EndingNoteTest : public Scenario {
  protected:
    static Member of_type(MediaType type) {
        Member member;
        member.type = type;
        return member;
    }
    void expect_ending(EndingCause cause, const std::string& name = "", char letter = 0,
                       uint16_t media_type = 0) {
        EXPECT_EQ(exit_code_, 1);
        EXPECT_EQ(final_message(), incomplete);
        EXPECT_EQ(ending_.cause, cause);
        EXPECT_EQ(ending_.name, name);
        EXPECT_EQ(ending_.drive_letter, letter);
        EXPECT_EQ(ending_.media_type, media_type);
    }
};

TEST_F(EndingNoteTest, ADriveLetterOtherThanAOrB) {
    add_set({Member{}});
    run({"/L", "/d:c"});
    expect_ending(EndingCause::bad_drive_letter, "/d:c");
    run({"/D:"});
    expect_ending(EndingCause::bad_drive_letter, "/D:");
}

TEST_F(EndingNoteTest, AFileNameThatFindsNoArchiveFile) {
    add_set({Member{}});
    keys({esc});  // the alert, which speaks of the current directory
    run({"/F:MISSING._01"});
    expect_ending(EndingCause::archive_not_found, "MISSING._01");
}

TEST_F(EndingNoteTest, AFileThatIsNoArchive) {
    test_.dos.add_file("NOTES.TXT", std::vector<uint8_t>(900, 'x'));
    run({"/F:NOTES.TXT"});
    expect_ending(EndingCause::not_an_archive, "NOTES.TXT");
}

TEST_F(EndingNoteTest, EnterWithAnEmptyDrive) {
    add_set({of_type(k144)});
    set_drives(drive_type_none, drive_type_1440k);
    keys({enter, enter, enter});  // overview, summary, the prompt: drive B: holds no diskette
    run();
    expect_ending(EndingCause::diskette_unreadable, "", 'B');
}

// The drive-access dialog answered with Esc ends the run: the provider may know more of the
// reason than the dialog says (a write-protected diskette). Answered with Enter, nothing.
TEST_F(EndingNoteTest, ADriveFailureGivenUp) {
    add_set({of_type(k144)});
    stack_blanks(0, k144);
    test_.disk.inject({FaultKind::write_protect, 0, 0, 0, 0, 0});
    keys({enter, enter, enter, esc});  // overview, summary, prompt, the drive-access dialog
    run();
    expect_ending(EndingCause::drive_failed, "", 'A');

    keys({enter, enter, enter, enter, esc});  // the dialog's Enter retries; the prompt's Esc
    run();
    expect_ending(EndingCause::none);
}

TEST_F(EndingNoteTest, NoDriveTakesTheImagesMediaType) {
    add_set({of_type(k144)});
    set_drives(drive_type_360k, drive_type_none);
    keys({enter, enter, esc});
    run();
    expect_ending(EndingCause::no_compatible_drive, "", 0, k144);
}

TEST_F(EndingNoteTest, EndingsTheScreensExplainNoteNothing) {
    add_set({of_type(k360)});
    set_drives(drive_type_360k, drive_type_none);
    stack_blanks(0, k360);
    keys({esc});  // the set overview cancelled
    run();
    expect_ending(EndingCause::none);

    keys({enter, enter, enter});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(ending_.cause, EndingCause::none);
}

}  // namespace
}  // namespace kova::test
