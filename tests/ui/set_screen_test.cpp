// Whole runs through the set overview and the media summary, with the DOS shell.

#include <gtest/gtest.h>

#include "run/frame_state.h"
#include "run/kova.h"
#include "tests/support/case_name.h"
#include "tests/support/scenario.h"

namespace kova::test {
namespace {

using namespace keys;

constexpr MediaType k360 = 1;
constexpr MediaType k720 = 3;
constexpr MediaType k1440 = 4;
constexpr uint16_t left = 0x4BE0;
constexpr uint16_t right = 0x4DE0;

class SetOverviewTest : public Scenario {
  protected:
    void SetUp() override { set_drives(drive_type_360k, drive_type_none); }

    static Member of_type(MediaType type) {
        Member member;
        member.type = type;
        return member;
    }
    // The media list of a summary shot, row by row from row 14 to the first empty one.
    static std::vector<std::string> media_lines(const ScreenShot& shot) {
        std::vector<std::string> lines;
        for (int row = 14; row < 21; ++row) {
            std::string text = shot.text(row, 25, 44);
            text.erase(text.find_last_not_of(' ') + 1);
            if (text.empty()) {
                break;
            }
            lines.push_back(text);
        }
        return lines;
    }
};

TEST_F(SetOverviewTest, TheOverviewWithItsMenu) {
    add_set({Member{}, Member{}, Member{}});
    ScreenShot overview, moved, back;
    key_with_shot(left, overview);
    keys({right, down});
    key_with_shot(keypad_up, moved);
    key_with_shot(esc, back);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(final_message(), incomplete);
    EXPECT_EQ(bells(), 2);  // Left and Right

    expect_frame(overview, 0, 0, 24, 79, attr_normal);
    expect_text(overview, 1, 1, "  Kovadisk v2.03" + std::string(62, ' '), attr_reverse);
    expect_text(overview, 4, 8, "Project name . . . . . . . . . . . . . . . . . . .", attr_normal);
    expect_text(overview, 4, 60, " PROJECT  ", attr_reverse);
    expect_text(overview, 6, 8, "Description:", attr_normal);
    expect_text(overview, 7, 8, " Release 4.1 of the project" + std::string(35, ' '), attr_reverse);
    expect_frame(overview, 9, 8, 17, 69, attr_reverse);
    expect_text(overview, 11, 13, "Choose the transfer type that you wish to perform.",
                attr_normal);
    expect_text(overview, 12, 13, "The total number of diskettes in this set is:  3.", attr_normal);
    expect_text(overview, 14, 22, " All diskettes in the set        ", attr_reverse);
    expect_text(overview, 15, 22, " Selected diskettes from the set ", attr_normal);
    expect_text(overview, 23, 3, "Enter  Esc=Cancel" + std::string(44, ' '), attr_normal);
    EXPECT_TRUE(overview.cursor_hidden);

    expect_text(moved, 14, 22, " All diskettes in the set        ", attr_normal);
    expect_text(moved, 15, 22, " Selected diskettes from the set ", attr_reverse);
    expect_text(back, 14, 22, " All diskettes in the set        ", attr_reverse);
    expect_text(back, 15, 22, " Selected diskettes from the set ", attr_normal);
}

TEST_F(SetOverviewTest, CancelOnTheOverviewOrTheSummaryEndsIncomplete) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
    } cases[] = {
        {"Esc on the overview", {esc}},
        {"Ctrl-C on the overview", {ctrl_c}},
        {"Esc on the summary", {enter, esc}},
        {"Ctrl-C on the summary", {enter, ctrl_c}},
    };
    for (const Case& c : cases) {
        TestPlatform fresh;
        fresh.dos.add_file(file_name(1), archive_bytes(Member{}, 1, 1));
        fresh.keyboard.script(c.keys);
        Platform platform = fresh.platform();
        EXPECT_EQ(run_program(platform, {}), 1) << c.name;
        EXPECT_EQ(fresh.keyboard.keys_left(), 0u) << c.name;
    }
}

TEST_F(SetOverviewTest, ABreakNotedWhileTheOverviewWaitsCancelsAfterTheNextKey) {
    add_set({Member{}});
    test_.keyboard.script(enter, [] { abort_requested = 1; });
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(final_message(), incomplete);
}

TEST_F(SetOverviewTest, TheMediaSummary) {
    add_set({of_type(k360), of_type(k360), of_type(k360)});
    ScreenShot summary;
    keys({enter});
    key_with_shot(esc, summary);
    EXPECT_EQ(run(), 1);
    expect_frame(summary, 9, 8, 22, 69, attr_reverse);
    expect_text(summary, 11, 13, "You will need to have the specified number of each", attr_normal);
    expect_text(summary, 12, 13, "type(s) of preformatted media listed below:", attr_normal);
    expect_text(summary, 14, 25, "  3 - 360 Kbyte", attr_normal);
    EXPECT_TRUE(summary.blank(15, 9, 20, 68));
    expect_text(summary, 21, 13, "Enter  Esc=Cancel  F9=DOS Shell", attr_normal);
    EXPECT_TRUE(summary.blank(23, 3, 23, 63));
    // Name and description stay above it.
    expect_text(summary, 4, 61, "PROJECT", attr_reverse);
    expect_text(summary, 7, 9, "Release 4.1 of the project", attr_reverse);
}

struct CountCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
};

class MediaCountTest : public SetOverviewTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(MediaCountTest, CountsInTableOrder) {
    add_set({of_type(k1440), of_type(k1440), of_type(k720), of_type(k1440)});
    ScreenShot summary;
    keys({enter});
    key_with_shot(esc, summary);
    EXPECT_EQ(run(GetParam().arguments), 1);
    EXPECT_EQ(media_lines(summary), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Options, MediaCountTest,
    ::testing::Values(
        CountCase{"Plain", {}, {"  1 - 720 Kbyte", "  3 - 1.44 Mbyte"}},
        CountCase{"LabelsToo", {"/L"}, {"  2 - 720 Kbyte", "  6 - 1.44 Mbyte"}},
        CountCase{"LabelsTooAndOnly", {"/l", "/LO"}, {"  1 - 720 Kbyte", "  3 - 1.44 Mbyte"}},
        CountCase{"LabelsOnly", {"/lo"}, {"  1 - 720 Kbyte", "  3 - 1.44 Mbyte"}}),
    case_name<CountCase>);

TEST_F(SetOverviewTest, ALargeSetCountsPastNinetyNine) {
    std::vector<Member> members(130, of_type(k360));
    add_set(members);
    ScreenShot summary;
    keys({enter});
    key_with_shot(esc, summary);
    EXPECT_EQ(run({"/L"}), 1);
    EXPECT_EQ(media_lines(summary), std::vector<std::string>{"260 - 360 Kbyte"});
}

// A media type past the name table would have indexed past it: it is counted and shown as
// "Unknown", the table's first row, so it comes first.
TEST_F(SetOverviewTest, AMediaTypePastTheTableCountsAsUnknown) {
    Member odd;
    odd.media_type_field = 200;
    Member none;
    none.media_type_field = 0;
    add_set({of_type(k360), odd, none});
    ScreenShot summary;
    keys({enter});
    key_with_shot(esc, summary);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(media_lines(summary), (std::vector<std::string>{"  2 - Unknown", "  1 - 360 Kbyte"}));
}

TEST_F(SetOverviewTest, NoMemberOfTheRangeFound) {
    // Only diskette 5 is there, and its header speaks of three.
    test_.dos.add_file(file_name(5), archive_bytes(Member{}, 5, 3));
    ScreenShot summary;
    keys({enter});
    key_with_shot(esc, summary);
    EXPECT_EQ(run(), 1);
    expect_text(summary, 14, 25, "* No diskette found in specified range *", attr_normal);
}

TEST_F(SetOverviewTest, ASetOfNoDiskettesGoesStraightOnWithoutASummary) {
    Member member;
    member.disk_count_field = 0;
    add_set({member});
    ScreenShot overview;
    key_with_shot(enter, overview);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(final_message(), complete);
    expect_text(overview, 12, 13, "The total number of diskettes in this set is:  0.", attr_normal);
}

TEST_F(SetOverviewTest, F9RunsTheShellAndTheScreenComesBackExactly) {
    add_set({Member{}});
    test_.dos.environment_variables["COMSPEC"] = "C:\\DOS\\COMMAND.COM";
    ScreenShot in_shell;
    test_.dos.on_execute = [&](const std::string&, const std::vector<std::string>&) {
        in_shell = screen();
        // The shell draws over everything, as a shell would.
        test_.video.scroll_up(0, 0x4E, 0, 0, 24, 79);
        test_.video.set_cursor_position(0, 12, 40);
        test_.video.write_char_attr(0, 'C', 0x0C, 30);
        test_.video.set_cursor_type(0x06, 0x07);
        return 0;
    };
    ScreenShot before, after_one, after_two;
    keys({enter});
    key_with_shot(f9, before);
    key_with_shot(f9, after_one);
    key_with_shot(esc, after_two);
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(test_.dos.executions.size(), 2u);
    EXPECT_EQ(test_.dos.executions[0].program, "C:\\DOS\\COMMAND.COM");
    EXPECT_EQ(test_.dos.executions[0].arguments, std::vector<std::string>{"COMMAND"});
    EXPECT_TRUE(before.same_cells(after_one));
    EXPECT_TRUE(before.same_cells(after_two));
    EXPECT_TRUE(after_one.cursor_hidden);
    EXPECT_TRUE(after_two.cursor_hidden);
    expect_text(in_shell, 0, 0, "Type EXIT to return to KOVA", attr_normal);
    EXPECT_TRUE(in_shell.all_attribute(0, 27, 24, 79, attr_initial));
    EXPECT_TRUE(in_shell.blank(1, 0, 24, 79));
    EXPECT_FALSE(in_shell.cursor_hidden);
}

// Without COMSPEC the shell of the system is run: SHELL, else /bin/sh.
TEST_F(SetOverviewTest, TheShellWithoutComspec) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::string program;
    } cases[] = {
        {{{"COMSPEC", "/usr/bin/dash"}, {"SHELL", "/bin/zsh"}}, "/usr/bin/dash"},
        {{{"SHELL", "/bin/zsh"}}, "/bin/zsh"},
        {{{"COMSPEC", ""}, {"SHELL", "/bin/zsh"}}, "/bin/zsh"},
        {{{"COMSPEC", ""}, {"SHELL", ""}}, "/bin/sh"},
        {{}, "/bin/sh"},
    };
    for (const Case& c : cases) {
        TestPlatform fresh;
        fresh.dos.add_file(file_name(1), archive_bytes(Member{}, 1, 1));
        fresh.dos.environment_variables = c.environment;
        fresh.dos.execute_result = -1;  // could not be started: nothing is reported
        fresh.keyboard.script({enter, f9, esc});
        Platform platform = fresh.platform();
        EXPECT_EQ(run_program(platform, {}), 1);
        ASSERT_EQ(fresh.dos.executions.size(), 1u);
        EXPECT_EQ(fresh.dos.executions[0].program, c.program);
    }
}

}  // namespace
}  // namespace kova::test
