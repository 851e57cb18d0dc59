#include "frame/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/program.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "tests/frame/frame_fixture.h"

namespace kova {
namespace {

struct Flags {
    uint8_t single_file_mode = flag_off;
    uint8_t labels_too = flag_off;
    uint8_t labels_only = flag_off;
    char drive = 'A';
    std::string path;
};

struct OptionCase {
    std::vector<std::string> arguments;
    Flags flags;
};

const std::string long_name = std::string(200, 'n') + "._01";

const OptionCase option_cases[] = {
    {{}, {}},
    {{"/L"}, {flag_off, flag_on, flag_off, 'A', ""}},
    {{"/l"}, {flag_off, flag_on, flag_off, 'A', ""}},
    {{"/LO"}, {flag_off, flag_off, flag_on, 'A', ""}},
    {{"/lo"}, {flag_off, flag_off, flag_on, 'A', ""}},
    {{"/lO"}, {flag_off, flag_off, flag_on, 'A', ""}},
    {{"/L", "/LO"}, {flag_off, flag_on, flag_on, 'A', ""}},
    // Near misses match no rule.
    {{"/L2", "/LOX", "L", "/", "-L", "/F", "/D", "/DA", "/L "}, {}},
    // Single-file mode switches the labels flags off and keeps them off.
    {{"/L", "/F:X._01"}, {flag_on, flag_off, flag_off, 'A', "X._01"}},
    {{"/F:X._01", "/L"}, {flag_on, flag_off, flag_off, 'A', "X._01"}},
    {{"/L", "/LO", "/D:B"}, {flag_on, flag_off, flag_off, 'B', ""}},
    {{"/D:A", "/LO", "/L"}, {flag_on, flag_off, flag_off, 'A', ""}},
    {{"/d:b"}, {flag_on, flag_off, flag_off, 'B', ""}},
    {{"/D:a"}, {flag_on, flag_off, flag_off, 'A', ""}},
    {{"/D:Bxyz"}, {flag_on, flag_off, flag_off, 'B', ""}},
    // The name is taken unchanged, and a later /F: replaces it.
    {{"/f:sub\\x._0c"}, {flag_on, flag_off, flag_off, 'A', "sub\\x._0c"}},
    {{"/F:"}, {flag_on, flag_off, flag_off, 'A', ""}},
    {{"/F:A._01", "/F:B._02"}, {flag_on, flag_off, flag_off, 'A', "B._02"}},
    {{"/F:Y._03", "/D:B"}, {flag_on, flag_off, flag_off, 'B', "Y._03"}},
    {{"/F:/L"}, {flag_on, flag_off, flag_off, 'A', "/L"}},
    // No name is too long: it is kept whole.
    {{"/F:" + long_name}, {flag_on, flag_off, flag_off, 'A', long_name}},
};

class ParseOptionsTest : public test::FrameTest {};

TEST_F(ParseOptionsTest, RulesInOrder) {
    for (const OptionCase& c : option_cases) {
        Platform platform = test_platform.platform();
        Kova kova(platform);
        parse_options(kova, c.arguments);
        std::string where = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(kova.frame.single_file_mode, c.flags.single_file_mode) << where;
        EXPECT_EQ(kova.frame.labels_too, c.flags.labels_too) << where;
        EXPECT_EQ(kova.frame.labels_only, c.flags.labels_only) << where;
        EXPECT_EQ(kova.frame.target_drive_letter, c.flags.drive) << where;
        EXPECT_EQ(kova.frame.archive_path, c.flags.path) << where;
    }
}

// A drive letter other than A or B ends the run at once, through finish(1), whatever follows.
TEST_F(ParseOptionsTest, BadDriveLetterEndsTheRun) {
    const std::vector<std::string> bad[] = {
        {"/D:C"},
        {"/D:"},
        {"/d:c"},
        {"/D:1"},
        {"/D: A"},
        {"/D:C", "/D:A"},
        {"/L", "/D:Z", "/F:X._01"},
    };
    for (const std::vector<std::string>& arguments : bad) {
        test::TestPlatform fresh;
        Platform platform = fresh.platform();
        int code = run_program(platform, arguments);
        std::string where = ::testing::PrintToString(arguments);
        EXPECT_EQ(code, 1) << where;
        EXPECT_EQ(test::screen_text(fresh.video, 0, 0, 28), "KOVA:  Transfer incomplete. ")
            << where;
        // The start screen was drawn, then cleared.
        EXPECT_GT(fresh.display.changes, 0) << where;
        EXPECT_EQ(test::screen_text(fresh.video, 1, 0, 80), std::string(80, ' ')) << where;
        EXPECT_EQ(fresh.video.attribute_at(24, 79), 0x07) << where;
        EXPECT_TRUE(fresh.dos.searches.empty()) << where;  // the set was never looked for
        EXPECT_EQ(fresh.keyboard.keys_read(), 0u) << where;
    }
}

}  // namespace
}  // namespace kova
