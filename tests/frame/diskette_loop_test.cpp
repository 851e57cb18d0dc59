#include "frame/diskette_loop.h"

#include <gtest/gtest.h>

#include "tests/frame/frame_fixture.h"

namespace kova {
namespace {

namespace keys = test::keys;
using Names = std::vector<std::string>;

// The walk over the set's files: each member is prompted for, and paging with PgDn among
// selected diskettes closes one file and opens the next without writing anything.
class DisketteLoopTest : public test::FrameTest {
  protected:
    void SetUp() override { test_platform.cmos.drive_types = 0x10; }  // A: 360K, for type 1

    // NAME._01 to NAME._nn: headers of 360 Kbyte images, which a 360K drive A: can take.
    void add_set(const std::string& name, uint8_t count) {
        for (unsigned number = 1; number <= count; ++number) {
            add_member(name, number, count);
        }
    }
    void add_member(const std::string& name, unsigned number, uint8_t count) {
        std::vector<uint8_t> bytes = test::header_only_archive(static_cast<uint8_t>(number), count);
        bytes[0x0C] = 1;
        dos().add_file(archive_name(name, number), bytes);
    }
    // Selected diskettes, then `pages` times PgDn, then Esc at the prompt reached.
    void page_through(int pages) {
        keyboard().script({keys::down, keys::enter});
        for (int i = 0; i < pages; ++i) {
            keyboard().script({keys::page_down});
        }
    }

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

TEST_F(DisketteLoopTest, PagesThroughTheSetInOrderClosingEachFile) {
    add_set("PROJECT", 3);
    page_through(3);  // 1 -> 2 -> 3 -> 1
    keyboard().script({keys::esc});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(dos().opens.front(), "PROJECT._01");  // the search's
    EXPECT_EQ(loop_opens(), (Names{"PROJECT._01", "PROJECT._02", "PROJECT._03", "PROJECT._01"}));
    EXPECT_EQ(dos().closes.size(), 4u);
    EXPECT_EQ(dos().closed_at_exit, Names{"PROJECT._01"});  // left open by the Esc
    EXPECT_EQ(row_text(0), "KOVA:  Transfer incomplete.");
}

TEST_F(DisketteLoopTest, NamesUseLowerCaseHexDigitsUpToTheLastDiskette) {
    add_set("PROJECT", 255);  // stored with upper-case digits: names match without case
    page_through(255);
    keyboard().script({keys::esc});
    EXPECT_EQ(run(), 1);
    Names opens = loop_opens();
    ASSERT_EQ(opens.size(), 256u);
    EXPECT_EQ(opens[9], "PROJECT._0a");
    EXPECT_EQ(opens[15], "PROJECT._10");
    EXPECT_EQ(opens[254], "PROJECT._ff");
    EXPECT_EQ(opens[255], "PROJECT._01");
}

TEST_F(DisketteLoopTest, MissingMemberAnsweredWithEnterIsOpenedWhenItIsThere) {
    add_set("PROJECT", 2);
    dos().remove("PROJECT._02");
    page_through(1);
    keyboard().script({keys::enter});
    keyboard().script(keys::enter, [&] { add_member("PROJECT", 2, 2); });
    keyboard().script({keys::esc});  // the prompt of diskette 2
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(loop_opens(), (Names{"PROJECT._01", "PROJECT._02", "PROJECT._02", "PROJECT._02"}));
    EXPECT_EQ(dos().closed_at_exit, Names{"PROJECT._02"});
}

TEST_F(DisketteLoopTest, BadMembersAreSkipped) {
    add_set("PROJECT", 3);
    std::vector<uint8_t> lower = test::header_only_archive(1, 3);
    lower[0] = 'k';
    dos().add_file("PROJECT._01", lower);  // wrong signature: no dialog
    dos().fail_read_at("PROJECT._02", 0, test::always);
    keyboard().script({keys::enter, keys::enter});  // overview, summary
    keyboard().script({keys::esc});                 // the read error of diskette 2
    bool prompted = false;
    keyboard().script(keys::esc, [&] { prompted = shows(4, 8, "The label on diskette #3"); });
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(prompted);
    EXPECT_EQ(keyboard().keys_left(), 0u);
    EXPECT_EQ(dos().closed_at_exit, Names{"PROJECT._03"});
}

TEST_F(DisketteLoopTest, FailedCloseIsAskedAgainWhileTheAnswerIsEnter) {
    add_set("PROJECT", 2);
    at_first_loop_open([this] { dos().fail_close(2); });
    bool shown = false;
    page_through(1);
    keyboard().script({keys::enter});
    keyboard().script(keys::enter, [&] {
        shown = shows(11, 13, "An error occurred while trying to close the archive");
    });
    keyboard().script({keys::esc});
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(loop_opens(), (Names{"PROJECT._01", "PROJECT._02"}));
    EXPECT_EQ(dos().closed_at_exit, Names{"PROJECT._02"});
}

TEST_F(DisketteLoopTest, FailedCloseAnsweredWithEscEndsIncomplete) {
    add_set("PROJECT", 3);
    at_first_loop_open([this] { dos().fail_close(test::always); });
    page_through(1);
    keyboard().script({keys::esc});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(loop_opens(), Names{"PROJECT._01"});
    EXPECT_EQ(dos().closed_at_exit, Names{"PROJECT._01"});  // the process exit closed it
    EXPECT_EQ(row_text(0), "KOVA:  Transfer incomplete.");
}

TEST_F(DisketteLoopTest, DiskCountOfTheHeaderReadLastBoundsTheLoop) {
    struct Case {
        std::vector<uint8_t> counts;  // disk_count in the header of each member
        int pages;                    // PgDn at the prompts, then Esc if the loop still runs
        Names opened;
        int exit_code;
    } cases[] = {
        {{0, 1}, 0, {}, 0},
        {{2, 3, 3, 9}, 2, {"PROJECT._01", "PROJECT._02", "PROJECT._03"}, 1},
        {{3, 1, 3}, 2, {"PROJECT._01", "PROJECT._02"}, 2},  // the loop runs out after a move
    };
    for (const Case& c : cases) {
        test::TestPlatform fresh;
        fresh.cmos.drive_types = 0x10;
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            std::vector<uint8_t> bytes = test::header_only_archive(i + 1, c.counts[i]);
            bytes[0x0C] = 1;
            fresh.dos.add_file(archive_name("PROJECT", i + 1), bytes);
        }
        fresh.keyboard.script({keys::down, keys::enter});
        for (int i = 0; i < c.pages; ++i) {
            fresh.keyboard.script({keys::page_down});
        }
        if (c.exit_code == 1) {
            fresh.keyboard.script({keys::esc});
        }
        Platform platform = fresh.platform();
        EXPECT_EQ(run_program(platform, {}), c.exit_code);
        EXPECT_EQ(Names(fresh.dos.opens.begin() + 1, fresh.dos.opens.end()), c.opened);
        EXPECT_EQ(fresh.keyboard.keys_left(), 0u);
    }
}

TEST_F(DisketteLoopTest, SingleFileIsOpenedAndLeftToTheProcessExit) {
    dos().add_file("SUB/PROJECT._0C", test::header_only_archive(12, 20));
    add_set("PROJECT", 3);
    // A 1.44M drive alone takes no media type 0: the alert, closed with Esc.
    test_platform.cmos.drive_types = 0x40;
    keyboard().script({keys::esc});
    EXPECT_EQ(run({"/L", "/F:SUB\\PROJECT._0C"}), 1);
    EXPECT_EQ(dos().opens, (Names{"SUB\\PROJECT._0C", "SUB\\PROJECT._0C"}));
    EXPECT_EQ(dos().closes.size(), 1u);  // the search's
    EXPECT_EQ(dos().closed_at_exit, Names{"SUB/PROJECT._0C"});
    EXPECT_EQ(row_text(0), "KOVA:  Transfer incomplete.");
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
    test_platform.cmos.drive_types = 0x40;
    keyboard().script({keys::esc});  // the no-compatible-drive alert of media type 0
    EXPECT_EQ(run({"/F:" + name}), 1);
    EXPECT_EQ(dos().opens, (Names{name, name}));
}

}  // namespace
}  // namespace kova
