// The test DOS behaves as the program expects DOS to: these keep it honest.
#include "tests/platform/test_dos.h"

#include <gtest/gtest.h>

namespace kova::test {
namespace {

TEST(TestDosTest, SearchGivesTheFirstRegularFileInNameOrder) {
    TestDos dos;
    dos.add_file("zeta._01", {});
    dos.add_directory("ALPHA._01");
    dos.add_file("Beta._02", {}, attribute_hidden);
    dos.add_file("SUB/AAA._01", {});
    EXPECT_EQ(dos.find_first("*._*", 0x27), "Beta._02");
    EXPECT_EQ(dos.find_first("*._*", 0x00), "zeta._01");  // hidden needs asking for
    EXPECT_EQ(dos.find_first("ZETA._01", 0x27), "zeta._01");
    EXPECT_EQ(dos.find_first("sub\\*._*", 0x27), "AAA._01");
    EXPECT_EQ(dos.find_first("ALPHA._01", 0x37), std::nullopt);
    EXPECT_EQ(dos.find_first("NONE/*._*", 0x27), std::nullopt);
}

TEST(TestDosTest, ReadSeekAndCloseByHandle) {
    TestDos dos;
    dos.add_file("A.BIN", {1, 2, 3, 4, 5});
    std::optional<FileHandle> file = dos.open_read("a.bin");
    ASSERT_TRUE(file);
    std::array<uint8_t, 3> buffer{};
    EXPECT_EQ(dos.read(*file, buffer), 3);
    EXPECT_EQ(buffer, (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(dos.read(*file, buffer), 2);
    EXPECT_EQ(dos.read(*file, buffer), 0);
    EXPECT_EQ(dos.seek(*file, SeekOrigin::current, 0), 5u);
    EXPECT_EQ(dos.seek(*file, SeekOrigin::end, -1), 4u);
    EXPECT_EQ(dos.seek(*file, SeekOrigin::start, -1), std::nullopt);
    EXPECT_TRUE(dos.close(*file));
    EXPECT_FALSE(dos.close(*file));
    EXPECT_EQ(dos.read(*file, buffer), -1);
    EXPECT_EQ(dos.open_read("B.BIN"), std::nullopt);
}

TEST(TestDosTest, FaultsComeOneAtATimeAndRunOut) {
    TestDos dos;
    dos.add_file("A.BIN", std::vector<uint8_t>(100, 7));
    dos.fail_open("A.BIN", 1);
    EXPECT_EQ(dos.open_read("A.BIN"), std::nullopt);
    FileHandle file = *dos.open_read("A.BIN");

    std::array<uint8_t, 10> buffer{};
    dos.fail_read_at("A.BIN", 15);
    EXPECT_EQ(dos.read(file, buffer), 10);
    EXPECT_EQ(dos.read(file, buffer), -1);
    EXPECT_EQ(dos.read(file, buffer), 10);  // from where the failed read began
    EXPECT_EQ(dos.seek(file, SeekOrigin::current, 0), 20u);
    dos.fail_read_call(dos.read_calls + 2);
    EXPECT_EQ(dos.read(file, buffer), 10);
    EXPECT_EQ(dos.read(file, buffer), -1);

    dos.fail_close(1);
    EXPECT_FALSE(dos.close(file));
    EXPECT_EQ(dos.open_files(), std::vector<std::string>{"A.BIN"});
    EXPECT_TRUE(dos.close(file));
}

TEST(TestDosTest, ExitClosesOpenFilesAndThrows) {
    TestDos dos;
    dos.add_file("SUB\\A.BIN", {});
    ASSERT_TRUE(dos.open_read("sub/a.bin"));
    try {
        dos.exit_process(2);
        FAIL();
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.code, 2);
    }
    EXPECT_EQ(dos.exit_code, 2);
    EXPECT_EQ(dos.closed_at_exit, std::vector<std::string>{"SUB/A.BIN"});
    EXPECT_TRUE(dos.open_files().empty());
}

TEST(TestDosTest, ExecuteIsRecordedAndCanBeActedOn) {
    TestDos dos;
    dos.environment_variables["COMSPEC"] = std::string(300, 'c');
    EXPECT_EQ(dos.environment("COMSPEC")->size(), 300u);
    EXPECT_EQ(dos.environment("PATH"), std::nullopt);
    EXPECT_EQ(dos.execute("A", {"A"}), 0);
    dos.on_execute = [](const std::string&, const std::vector<std::string>& arguments) {
        return static_cast<int>(arguments.size());
    };
    EXPECT_EQ(dos.execute("B", {"B", "/C"}), 2);
    ASSERT_EQ(dos.executions.size(), 2u);
    EXPECT_EQ(dos.executions[1].program, "B");
    EXPECT_EQ(dos.executions[1].arguments, (std::vector<std::string>{"B", "/C"}));
}

}  // namespace
}  // namespace kova::test
