#include "platform/linux/command_line.h"

#include <gtest/gtest.h>

namespace kova::linux_provider {
namespace {

using Action = CommandLine::Action;

TEST(CommandLineTest, LinuxOptionsAreReadAndDosOptionsPassUntouched) {
    Result<CommandLine> line = parse_command_line(
        {"/l", "--drive-a=/tmp/a.img", "--type-a=1.44m", "--type-b=7", "--drive-b=stack", "/D:b",
         "--drive-delay=200", "--printer=|lp -d x", "/F:X._01", "-q", "--drive-a=/tmp/other.img"});
    ASSERT_TRUE(line.ok()) << line.error;
    ASSERT_EQ(line.value.action, Action::run);
    const LinuxOptions& options = line.value.options;
    EXPECT_EQ(options.drive_a, "/tmp/other.img");  // the later one
    EXPECT_EQ(options.drive_b, "stack");
    EXPECT_EQ(options.type_a, 4);
    EXPECT_EQ(options.type_b, 7);
    EXPECT_EQ(options.drive_delay_ms, 200);
    EXPECT_EQ(options.printer, "|lp -d x");
    EXPECT_EQ(options.dos_arguments, (std::vector<std::string>{"/l", "/D:b", "/F:X._01", "-q"}));
}

TEST(CommandLineTest, AValueMayBeTheNextArgument) {
    Result<CommandLine> line =
        parse_command_line({"--drive-a", "/tmp/a.img", "/L", "--type-a", "720K", "--drive-delay",
                            "50", "--printer", "|lp", "--drive-b", "/L"});
    ASSERT_TRUE(line.ok()) << line.error;
    ASSERT_EQ(line.value.action, Action::run);
    const LinuxOptions& options = line.value.options;
    EXPECT_EQ(options.drive_a, "/tmp/a.img");
    EXPECT_EQ(options.type_a, 3);
    EXPECT_EQ(options.drive_delay_ms, 50);
    EXPECT_EQ(options.printer, "|lp");
    EXPECT_EQ(options.drive_b, "/L") << "the next argument, whatever it looks like";
    EXPECT_EQ(options.dos_arguments, std::vector<std::string>{"/L"});

    Result<CommandLine> bad = parse_command_line({"--type-b", "3M"});
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error,
              "bad drive type '3M' for --type-b (none, 360K, 1.2M, 720K, 1.44M, or a number 0 to "
              "15)");
    EXPECT_FALSE(parse_command_line({"--drive-a", ""}).ok());
}

TEST(CommandLineTest, DriveTypesByNameOrNumber) {
    const std::pair<const char*, int> cases[] = {
        {"none", 0}, {"360K", 1},  {"360k", 1}, {"1.2M", 2},
        {"720K", 3}, {"1.44M", 4}, {"0", 0},    {"15", 15},
    };
    for (auto [text, type] : cases) {
        Result<CommandLine> line = parse_command_line({std::string("--type-b=") + text});
        ASSERT_TRUE(line.ok()) << text;
        EXPECT_EQ(line.value.options.type_b, type) << text;
    }
}

TEST(CommandLineTest, HelpAndVersionWinWhereTheyStand) {
    EXPECT_EQ(parse_command_line({"/L", "--help", "--bogus"}).value.action, Action::help);
    EXPECT_EQ(parse_command_line({"--version"}).value.action, Action::version);
    EXPECT_FALSE(parse_command_line({"--bogus", "--help"}).ok());
    EXPECT_TRUE(parse_command_line({}).ok());
    EXPECT_EQ(parse_command_line({}).value.action, Action::run);
}

TEST(CommandLineTest, BadOptionsAreRefusedWithTheirReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--drive-c=x", "unknown option '--drive-c'"},
        {"--help=1", "--help takes no value"},
        {"--version=", "--version takes no value"},
        {"--drive-a", "--drive-a needs a value: --drive-a=VALUE or --drive-a VALUE"},
        {"--drive-b=", "--drive-b needs a value: --drive-b=VALUE or --drive-b VALUE"},
        {"--type-a=2.88M",
         "bad drive type '2.88M' for --type-a (none, 360K, 1.2M, 720K, 1.44M, or a number 0 to "
         "15)"},
        {"--type-a=16",
         "bad drive type '16' for --type-a (none, 360K, 1.2M, 720K, 1.44M, or a number 0 to 15)"},
        {"--type-b=-1",
         "bad drive type '-1' for --type-b (none, 360K, 1.2M, 720K, 1.44M, or a number 0 to 15)"},
        {"--drive-delay=fast", "bad delay 'fast' for --drive-delay (milliseconds, 0 to 10000)"},
        {"--drive-delay=20ms", "bad delay '20ms' for --drive-delay (milliseconds, 0 to 10000)"},
        {"--drive-delay=10001", "bad delay '10001' for --drive-delay (milliseconds, 0 to 10000)"},
        {"--printer=|", "--printer=| needs a command after the '|'"},
    };
    for (auto [argument, error] : cases) {
        Result<CommandLine> line = parse_command_line({"/L", argument});
        EXPECT_FALSE(line.ok()) << argument;
        EXPECT_EQ(line.error, error);
    }
}

}  // namespace
}  // namespace kova::linux_provider
