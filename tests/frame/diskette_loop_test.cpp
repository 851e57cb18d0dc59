#include "frame/diskette_loop.h"

#include <gtest/gtest.h>

#include "frame_fixture.h"

namespace kova {
namespace {

namespace keys = test::keys;
using Names = std::vector<std::string>;

class DisketteLoopTest : public test::FrameTest {
  protected:
    // The opens of the loop: every open after the search's.
    Names loop_opens() { return Names(dos().opens.begin() + 1, dos().opens.end()); }
    // Runs `action` when the loop opens its first file.
    template <typename Action>
    void at_first_loop_open(Action action) {
        dos().on_open = [this, action](const std::string&) {
            if (dos().opens.size() == 2) {
                action();
            }
        };
    }
};

TEST_F(DisketteLoopTest, WalksTheSetInOrderAndEndsComplete) {
    add_set("PROJECT", 3);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(dos().opens.front(), "PROJECT._01");  // the search's
    EXPECT_EQ(loop_opens(), (Names{"PROJECT._01", "PROJECT._02", "PROJECT._03"}));
    EXPECT_TRUE(dos().open_files().empty());
    EXPECT_EQ(dos().closes.size(), 4u);
    EXPECT_EQ(keyboard().keys_read(), 0u);
    EXPECT_EQ(row_text(0), "KOVA:  Transfer complete.");
}

TEST_F(DisketteLoopTest, NamesUseLowerCaseHexDigitsUpToTheLastDiskette) {
    add_set("PROJECT", 255);  // stored with upper-case digits: names match without case
    EXPECT_EQ(run(), 0);
    Names opens = loop_opens();
    ASSERT_EQ(opens.size(), 255u);
    EXPECT_EQ(opens[9], "PROJECT._0a");
    EXPECT_EQ(opens[15], "PROJECT._10");
    EXPECT_EQ(opens[254], "PROJECT._ff");
}

TEST_F(DisketteLoopTest, MissingMemberIsSkippedAfterEsc) {
    add_set("PROJECT", 3);
    dos().remove("PROJECT._02");
    bool shown = false;
    keyboard().script(
        keys::esc, [&] { shown = shows(13, 13, "or press ESC to proceed to the next diskette."); });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(loop_opens(), (Names{"PROJECT._01", "PROJECT._02", "PROJECT._03"}));
}

TEST_F(DisketteLoopTest, MissingMemberAnsweredWithEnterIsOpenedWhenItIsThere) {
    add_set("PROJECT", 2);
    dos().remove("PROJECT._02");
    keyboard().script({keys::enter});
    keyboard().script(keys::enter, [&] { add_member("PROJECT", 2, 2); });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(loop_opens(), (Names{"PROJECT._01", "PROJECT._02", "PROJECT._02", "PROJECT._02"}));
    EXPECT_TRUE(dos().open_files().empty());
}

TEST_F(DisketteLoopTest, LastMemberMissingEndsWithTheResultBefore) {
    add_set("PROJECT", 3);
    dos().remove("PROJECT._03");
    keyboard().script({keys::esc});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(keyboard().keys_left(), 0u);
}

TEST_F(DisketteLoopTest, BadMembersAreSkipped) {
    add_set("PROJECT", 3);
    std::vector<uint8_t> lower = test::header_only_archive(2, 3);
    lower[0] = 'k';
    dos().add_file("PROJECT._02", lower);  // wrong signature: no dialog
    dos().fail_read_at("PROJECT._03", 0, test::always);
    keyboard().script({keys::esc});  // the read error of diskette 3
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(keyboard().keys_left(), 0u);
    EXPECT_TRUE(dos().open_files().empty());
}

TEST_F(DisketteLoopTest, FailedCloseIsAskedAgainWhileTheAnswerIsEnter) {
    add_set("PROJECT", 2);
    at_first_loop_open([this] { dos().fail_close(2); });
    bool shown = false;
    keyboard().script({keys::enter});
    keyboard().script(keys::enter, [&] {
        shown = shows(11, 13, "An error occurred while trying to close the archive");
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(loop_opens(), (Names{"PROJECT._01", "PROJECT._02"}));
    EXPECT_TRUE(dos().open_files().empty());
}

TEST_F(DisketteLoopTest, FailedCloseAnsweredWithEscEndsIncomplete) {
    add_set("PROJECT", 3);
    at_first_loop_open([this] { dos().fail_close(test::always); });
    keyboard().script({keys::esc});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(loop_opens(), Names{"PROJECT._01"});
    EXPECT_EQ(dos().closed_at_exit, Names{"PROJECT._01"});  // the process exit closed it
    EXPECT_EQ(row_text(0), "KOVA:  Transfer incomplete.");
}

TEST_F(DisketteLoopTest, DiskCountOfTheHeaderReadLastBoundsTheLoop) {
    struct Case {
        std::vector<uint8_t> counts;  // disk_count in the header of each member
        Names opened;
    } cases[] = {
        {{0, 1}, {}},
        {{2, 3, 3, 9}, {"PROJECT._01", "PROJECT._02", "PROJECT._03"}},
        {{3, 1, 3}, {"PROJECT._01", "PROJECT._02"}},
    };
    for (const Case& c : cases) {
        test::TestPlatform fresh;
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            fresh.dos.add_file(archive_name("PROJECT", i + 1),
                               test::header_only_archive(i + 1, c.counts[i]));
        }
        Platform platform = fresh.platform();
        EXPECT_EQ(run_program(platform, {}), 0);
        EXPECT_EQ(Names(fresh.dos.opens.begin() + 1, fresh.dos.opens.end()), c.opened);
    }
}

TEST_F(DisketteLoopTest, SingleFileIsOpenedAndLeftToTheProcessExit) {
    dos().add_file("SUB/PROJECT._0C", test::header_only_archive(12, 20));
    add_set("PROJECT", 3);
    EXPECT_EQ(run({"/L", "/F:SUB\\PROJECT._0C"}), 0);
    EXPECT_EQ(dos().opens, (Names{"SUB\\PROJECT._0C", "SUB\\PROJECT._0C"}));
    EXPECT_EQ(dos().closes.size(), 1u);  // the search's
    EXPECT_EQ(dos().closed_at_exit, Names{"SUB/PROJECT._0C"});
    EXPECT_EQ(row_text(0), "KOVA:  Transfer complete.");
}

TEST_F(DisketteLoopTest, SingleFileFailuresEndIncomplete) {
    dos().add_file("X._01", test::header_only_archive(1, 1));
    at_first_loop_open([this] { dos().fail_open("X._01", test::always); });
    keyboard().script({keys::esc});
    EXPECT_EQ(run({"/F:X._01"}), 1);
    EXPECT_EQ(row_text(0), "KOVA:  Transfer incomplete.");

    test::TestPlatform fresh;
    fresh.dos.add_file("Y._01", std::vector<uint8_t>(header_bytes, 'y'));
    Platform platform = fresh.platform();
    EXPECT_EQ(run_program(platform, {"/F:Y._01"}), 1);
    EXPECT_TRUE(fresh.dos.closed_at_exit.empty());
}

TEST_F(DisketteLoopTest, LongSingleFileNameIsKeptWhole) {
    std::string name = std::string(150, 'n') + "._07";
    dos().add_file(name, test::header_only_archive(7, 9));
    EXPECT_EQ(run({"/F:" + name}), 0);
    EXPECT_EQ(dos().opens, (Names{name, name}));
}

}  // namespace
}  // namespace kova
