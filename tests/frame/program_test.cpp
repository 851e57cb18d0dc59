#include "frame/program.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "frame/break_handling.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "tests/frame/frame_fixture.h"

namespace kova {
namespace {

namespace keys = test::keys;
using test::TestDos;

constexpr uint8_t box_top_left = 0xC9;
constexpr uint8_t kova_normal = 0x1F;  // on a colour screen

class ProgramTest : public test::FrameTest {};

TEST_F(ProgramTest, OlderDosIsRefusedWithNothingChanged) {
    for (Dos::Version version :
         {Dos::Version{3, 10}, Dos::Version{3, 19}, Dos::Version{2, 99}, Dos::Version{0, 0}}) {
        test::TestPlatform fresh;
        fresh.dos.dos_version = version;
        fresh.dos.add_file("PROJECT._01", test::header_only_archive(1, 1));
        Platform platform = fresh.platform();
        std::string where = std::to_string(version.major) + "." + std::to_string(version.minor);

        EXPECT_EQ(run_program(platform, {"/L"}), 1) << where;
        EXPECT_EQ(fresh.dos.stdout_text, "KOVA requires DOS version 3.20 or higher.\n") << where;
        EXPECT_TRUE(fresh.dos.vector_calls.empty()) << where;
        EXPECT_TRUE(fresh.dos.break_flag_sets.empty()) << where;
        EXPECT_EQ(fresh.display.changes, 0) << where;
        EXPECT_EQ(fresh.display.bells, 0) << where;
        EXPECT_TRUE(fresh.dos.opens.empty()) << where;
    }
}

TEST_F(ProgramTest, DosFromVersion320Runs) {
    for (Dos::Version version : {Dos::Version{3, 20}, Dos::Version{3, 30}, Dos::Version{4, 0},
                                 Dos::Version{5, 0}, Dos::Version{6, 22}}) {
        test::TestPlatform fresh;
        fresh.dos.dos_version = version;
        fresh.dos.add_file("PROJECT._01", test::header_only_archive(1, 0));  // no diskettes
        fresh.keyboard.script({keys::enter});                                // the overview
        Platform platform = fresh.platform();
        EXPECT_EQ(run_program(platform, {}), 0) << int{version.major} << "." << int{version.minor};
        EXPECT_TRUE(fresh.dos.stdout_text.empty());
    }
}

// Everything taken over at start is given back in the same order, with the screen cleared in
// the attribute it had at start and the final message on its first line.
class GiveBackTest : public test::FrameTest {
  protected:
    GiveBackTest() : FrameTest(BiosVideo::Settings{false, true, 0x1E}) {}
};

TEST_F(GiveBackTest, FinishGivesBackEverythingTakenAtStart) {
    dos().add_file("PROJECT._01", test::header_only_archive(1, 0));  // a set of no diskettes
    for (uint8_t found_flag : {0, 1}) {
        keyboard().script({keys::enter});  // the overview
        dos().break_flag = found_flag;
        dos().break_flag_sets.clear();
        dos().vector_calls.clear();
        EXPECT_EQ(run(), 0);

        std::vector<TestDos::VectorCall> expected;
        for (uint8_t number : {0x1B, 0x23, 0x24}) {
            expected.push_back({false, number, TestDos::original_vector(number)});
            expected.push_back(
                {true, number, number == 0x24 ? critical_error_handler : break_handler});
        }
        for (uint8_t number : {0x1B, 0x23, 0x24}) {
            expected.push_back({true, number, TestDos::original_vector(number)});
        }
        ASSERT_EQ(dos().vector_calls.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(dos().vector_calls[i].set, expected[i].set) << i;
            EXPECT_EQ(dos().vector_calls[i].number, expected[i].number) << i;
            EXPECT_EQ(dos().vector_calls[i].handler, expected[i].handler) << i;
        }
        EXPECT_EQ(dos().break_flag_sets, (std::vector<uint8_t>{0, found_flag}));
        EXPECT_EQ(dos().break_flag, found_flag);
    }

    EXPECT_EQ(row_text(0), "KOVA:  Transfer complete.");
    for (int row = 0; row < text_rows; ++row) {
        if (row > 0) {
            EXPECT_EQ(row_text(row), "") << row;
        }
        for (int column = 0; column < text_cols; ++column) {
            ASSERT_EQ(video().attribute_at(row, column), 0x1E) << row << "," << column;
        }
    }
    // The line end is CR LF: the cursor stands at the start of the next line, visible.
    EXPECT_EQ(video().cursor().row, 1);
    EXPECT_EQ(video().cursor().column, 0);
    EXPECT_FALSE(video().cursor_hidden());
    EXPECT_TRUE(dos().open_files().empty());
}

TEST_F(ProgramTest, NoArchiveFilesAlertWaitsForEscThenFinishes) {
    dos().add_file("README.TXT", {});
    bool shown = false;
    InterruptHandler installed_break[2] = {};
    InterruptHandler installed_critical = nullptr;
    keyboard().script({keys::enter, keys::lower_a});
    keyboard().script(keys::esc, [&] {
        shown = shows(12, 13, "KOVA operates only on the archive files found in the") &&
                shows(15, 13, "files reside and try again.") && shows(18, 13, "Press ESC to exit.");
        installed_break[0] = dos().vector(0x1B);
        installed_break[1] = dos().vector(0x23);
        installed_critical = dos().vector(0x24);
    });
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(test_platform.display.bells, 2);  // Enter and A only beep
    EXPECT_EQ(keyboard().keys_left(), 0u);
    EXPECT_EQ(row_text(0), "KOVA:  Transfer incomplete.");
    EXPECT_EQ(dos().vector(0x1B), TestDos::original_vector(0x1B));

    // The handlers that were installed: the break handlers only set the flag, the
    // critical-error handler fails the call.
    ASSERT_NE(installed_critical, nullptr);
    EXPECT_EQ(installed_critical(), 3);
    for (InterruptHandler handler : installed_break) {
        abort_requested = 0;
        ASSERT_NE(handler, nullptr);
        handler();
        EXPECT_EQ(abort_requested, 0xFF);
    }
    abort_requested = 0;
}

// An empty first file stood for a set of no diskettes, and the run ended "complete" having
// written nothing.
TEST_F(ProgramTest, FirstFileTooShortForItsDiskCountGivesTheNoArchiveAlert) {
    for (std::size_t length : {0, 10}) {
        SCOPED_TRACE(length);
        test::TestPlatform fresh;
        std::vector<uint8_t> file = test::header_only_archive(1, 3);
        file.resize(length);
        fresh.dos.add_file("PROJECT._01", file);
        bool alert = false;
        fresh.keyboard.script(keys::esc, [&] {
            alert = test::screen_text(fresh.video, 12, 13, 52) ==
                    "KOVA operates only on the archive files found in the";
        });
        Platform platform = fresh.platform();
        EXPECT_EQ(run_program(platform, {}), 1);
        EXPECT_TRUE(alert);
        EXPECT_EQ(test::screen_text(fresh.video, 0, 0, 27), "KOVA:  Transfer incomplete.");
    }
}

TEST_F(ProgramTest, SingleFileModeWithoutAFileNameFindsNothing) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/D:A"}, std::vector<std::string>{"/F:"}}) {
        test::TestPlatform fresh;
        fresh.dos.add_file("PROJECT._01", test::header_only_archive(1, 1));
        fresh.keyboard.script({keys::esc});
        Platform platform = fresh.platform();
        EXPECT_EQ(run_program(platform, arguments), 1) << arguments[0];
        EXPECT_EQ(fresh.keyboard.keys_left(), 0u) << arguments[0];
        EXPECT_TRUE(fresh.dos.opens.empty()) << arguments[0];
    }
}

TEST_F(ProgramTest, StartScreenStatusLineAndHiddenCursorWhileTheLoopRuns) {
    dos().add_file("PROJECT._01", test::header_only_archive(1, 0));
    bool frame = false, title = false, status = false, hidden = false;
    // The set overview is the loop's first screen.
    keyboard().script(keys::enter, [&] {
        frame =
            video().character_at(0, 0) == box_top_left && video().attribute_at(0, 0) == kova_normal;
        title = shows(1, 1, "  Kovadisk v2.03") && video().attribute_at(1, 3) == 0x70;
        status = shows(23, 3, "Enter  Esc=Cancel");
        hidden = video().cursor_hidden();
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(frame);
    EXPECT_TRUE(title);
    EXPECT_TRUE(status);
    EXPECT_TRUE(hidden);
}

}  // namespace
}  // namespace kova
