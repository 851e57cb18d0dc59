#include "platform/linux/linux_dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temporary_directory.h"

namespace kova::linux_provider {
namespace {

using test::TemporaryDirectory;
using test::write_file;

// Records what the DOS services asked of the terminal.
class RecordingConsole : public Console {
  public:
    bool break_checking() override { return break_on; }
    void set_break_checking(bool on) override { break_on = on; }
    void leave() override { calls += "leave "; }
    void enter() override { calls += "enter "; }
    void write_stdout(std::string_view text) override { output.append(text); }

    bool break_on = true;
    std::string calls;
    std::string output;
};

class LinuxDosTest : public testing::Test {
  protected:
    void make_file(const std::string& name, const std::string& content = "x") {
        write_file(directory_.file(name), std::vector<uint8_t>(content.begin(), content.end()));
    }
    std::string in_directory(const std::string& name) const { return directory_.file(name); }

    TemporaryDirectory directory_;
    RecordingConsole console_;
    BreakVectors vectors_;
    OpenedFile opened_;
    LinuxDos dos_{console_, vectors_, opened_};
};

TEST_F(LinuxDosTest, SearchFindsRegularFilesInNameOrderWithoutRegardToCase) {
    // Made out of name order so that the directory's own order cannot decide.
    make_file("b._01");
    make_file("SET._02");
    make_file("a._01");
    std::filesystem::create_directory(in_directory("a0._01"));
    std::filesystem::create_directory(in_directory("0dir._01"));
    EXPECT_EQ(dos_.find_first(in_directory("*._01"), 0x07), "a._01");
    EXPECT_EQ(dos_.find_first(in_directory("SET._02"), 0x00), "SET._02");
    EXPECT_EQ(dos_.find_first(in_directory("set._02"), 0x00), "SET._02");
    EXPECT_EQ(dos_.find_first(in_directory("?._0?"), 0x00), "a._01");
    EXPECT_EQ(dos_.find_first(in_directory("*._03"), 0x07), std::nullopt);
    EXPECT_EQ(dos_.find_first(in_directory("a0._01"), 0x10), std::nullopt);  // a directory
    EXPECT_EQ(dos_.find_first(in_directory("missing/*.*"), 0x07), std::nullopt);
}

TEST_F(LinuxDosTest, SearchInTheCurrentDirectory) {
    make_file("PROJECT._0A");
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(directory_.path());
    std::optional<std::string> found = dos_.find_first("project._0a", 0x07);
    std::optional<FileHandle> handle = dos_.open_read("Project._0A");
    std::filesystem::current_path(before);
    EXPECT_EQ(found, "PROJECT._0A");
    EXPECT_TRUE(handle);
}

TEST_F(LinuxDosTest, OpenTakesRegularFilesOnly) {
    make_file("only.txt");
    std::filesystem::create_directory(in_directory("dir"));
    EXPECT_FALSE(dos_.open_read(in_directory("dir")));
    EXPECT_FALSE(dos_.open_read(in_directory("missing")));
    EXPECT_FALSE(dos_.open_read(in_directory("*.txt")));
    EXPECT_TRUE(dos_.open_read(in_directory("ONLY.TXT")));
    // A FIFO named like a set member: opening it must not wait for a writer.
    ASSERT_EQ(mkfifo(in_directory("SET._02").c_str(), 0600), 0);
    EXPECT_FALSE(dos_.open_read(in_directory("set._02")));
    EXPECT_FALSE(dos_.find_first(in_directory("SET._0?"), 0x27));
}

TEST_F(LinuxDosTest, TheFileOpenedLastIsNotedWhileItIsOpen) {
    make_file("SET._01");
    make_file("other");
    std::optional<FileHandle> first = dos_.open_read(in_directory("set._01"));
    ASSERT_TRUE(first);
    EXPECT_EQ(opened_.name, "SET._01") << "the name as it is on the disk";
    EXPECT_EQ(opened_.openings, 1u);
    std::optional<FileHandle> second = dos_.open_read(in_directory("other"));
    ASSERT_TRUE(second);
    EXPECT_EQ(opened_.name, "other");
    dos_.close(*first);
    EXPECT_EQ(opened_.name, "other");
    dos_.close(*second);
    EXPECT_EQ(opened_.name, "");
    EXPECT_FALSE(dos_.open_read(in_directory("missing")));
    EXPECT_EQ(opened_.openings, 2u);
}

TEST_F(LinuxDosTest, ReadSeekAndCloseThroughSmallHandles) {
    make_file("f", "0123456789");
    std::optional<FileHandle> first = dos_.open_read(in_directory("f"));
    std::optional<FileHandle> second = dos_.open_read(in_directory("f"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, 5);
    EXPECT_EQ(*second, 6);

    std::array<uint8_t, 4> buffer{};
    EXPECT_EQ(dos_.read(*first, buffer), 4);
    EXPECT_EQ(buffer[0], '0');
    EXPECT_EQ(dos_.seek(*first, SeekOrigin::current, 2), 6u);
    EXPECT_EQ(dos_.read(*first, buffer), 4);
    EXPECT_EQ(buffer[0], '6');
    EXPECT_EQ(dos_.read(*first, buffer), 0);  // at the end
    EXPECT_EQ(dos_.seek(*first, SeekOrigin::end, -3), 7u);
    EXPECT_EQ(dos_.read(*first, buffer), 3);  // fewer at the end
    EXPECT_EQ(dos_.seek(*first, SeekOrigin::start, 1), 1u);
    EXPECT_EQ(dos_.seek(*first, SeekOrigin::start, -1), std::nullopt);

    EXPECT_TRUE(dos_.close(*first));
    EXPECT_FALSE(dos_.close(*first));
    EXPECT_EQ(dos_.read(*first, buffer), -1);
    EXPECT_EQ(dos_.seek(*first, SeekOrigin::start, 0), std::nullopt);
    EXPECT_EQ(dos_.open_read(in_directory("f")), 5);  // the lowest free handle again
}

TEST_F(LinuxDosTest, ExitClosesEveryFileAndEndsWithTheLowEightBits) {
    make_file("f");
    std::optional<FileHandle> handle = dos_.open_read(in_directory("f"));
    ASSERT_TRUE(handle);
    try {
        dos_.exit_process(258);
        FAIL() << "exit_process returned";
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.code, 2);
    }
    EXPECT_FALSE(dos_.close(*handle));
}

TEST_F(LinuxDosTest, VersionEnvironmentBreakFlagAndStandardOutput) {
    EXPECT_EQ(dos_.version().major, 5);
    EXPECT_EQ(dos_.version().minor, 0);
    setenv("KOVA_TEST_COMSPEC", "/bin/sh", 1);
    EXPECT_EQ(dos_.environment("KOVA_TEST_COMSPEC"), "/bin/sh");
    unsetenv("KOVA_TEST_COMSPEC");
    EXPECT_EQ(dos_.environment("KOVA_TEST_COMSPEC"), std::nullopt);

    EXPECT_EQ(dos_.get_break_flag(), 1);
    EXPECT_EQ(dos_.set_break_flag(0), 0);
    EXPECT_FALSE(console_.break_on);
    EXPECT_EQ(dos_.set_break_flag(1), 1);

    dos_.write_stdout("KOVA requires DOS version 3.20 or higher.\r\n");
    EXPECT_EQ(console_.output, "KOVA requires DOS version 3.20 or higher.\r\n");
}

TEST_F(LinuxDosTest, ExecuteHandsTheTerminalToTheChildAndAnswersItsExitCode) {
    setenv("KOVA_TEST_MARK", "seen", 1);
    EXPECT_EQ(dos_.execute("/bin/sh", {"sh", "-c", "test \"$KOVA_TEST_MARK\" = seen && exit 3"}),
              3);
    EXPECT_EQ(console_.calls, "leave enter ");
    EXPECT_EQ(dos_.execute("sh", {"sh", "-c", "kill -KILL $$"}), 128 + SIGKILL);
    EXPECT_EQ(dos_.execute(in_directory("no-such-shell"), {}), -1);
    // The shell is called with the argument vector {"COMMAND"}: that is its argument 0, not an
    // argument after it (a shell would take that for a script to run).
    EXPECT_EQ(dos_.execute("/bin/sh", {"COMMAND", "-c", "test \"$0\" = COMMAND && exit 4"}), 4);
    EXPECT_EQ(console_.calls, "leave enter leave enter leave enter leave enter ");
}

int breaks_seen = 0;
int count_break() {
    ++breaks_seen;
    return 0;
}

TEST_F(LinuxDosTest, SignalsCallTheBreakHandlerAndTheOriginalsComeBack) {
    struct sigaction before[3];
    const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
    for (int i = 0; i < 3; ++i) {
        sigaction(signals[i], nullptr, &before[i]);
    }
    breaks_seen = 0;
    EXPECT_EQ(dos_.get_vector(0x23), nullptr);  // the system's own handling
    dos_.set_vector(0x23, count_break);
    EXPECT_EQ(dos_.get_vector(0x23), count_break);

    raise(SIGINT);
    EXPECT_EQ(breaks_seen, 1);
    EXPECT_FALSE(BreakVectors::termination_signalled());
    raise(SIGHUP);
    raise(SIGTERM);
    EXPECT_EQ(breaks_seen, 3);
    EXPECT_TRUE(BreakVectors::termination_signalled());

    dos_.set_vector(0x23, nullptr);
    for (int i = 0; i < 3; ++i) {
        struct sigaction after;
        sigaction(signals[i], nullptr, &after);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << signals[i];
    }
}

TEST_F(LinuxDosTest, TheShellsChildOwnsSigintWhileItRuns) {
    breaks_seen = 0;
    dos_.set_vector(0x23, count_break);
    // The child interrupts the program, as Ctrl-C in the shell reaches both.
    EXPECT_EQ(dos_.execute("/bin/sh", {"sh", "-c", "kill -INT $PPID; kill -QUIT $PPID; exit 0"}),
              0);
    EXPECT_EQ(breaks_seen, 0);
    raise(SIGINT);
    EXPECT_EQ(breaks_seen, 1);
    dos_.set_vector(0x23, nullptr);
}

TEST_F(LinuxDosTest, CtrlBreakAndCriticalErrorVectorsAreKept) {
    breaks_seen = 0;
    vectors_.keyboard_break();  // nothing installed: nothing called
    dos_.set_vector(0x1B, count_break);
    dos_.set_vector(0x24, count_break);
    EXPECT_EQ(dos_.get_vector(0x1B), count_break);
    EXPECT_EQ(dos_.get_vector(0x24), count_break);
    vectors_.keyboard_break();
    EXPECT_EQ(breaks_seen, 1);
    dos_.set_vector(0x1B, nullptr);
    vectors_.keyboard_break();
    EXPECT_EQ(breaks_seen, 1);
    EXPECT_EQ(dos_.get_vector(0x10), nullptr);
}

}  // namespace
}  // namespace kova::linux_provider
