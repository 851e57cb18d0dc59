// An archive file read in pieces: every byte comes through once, in order, whatever the sizes
// taken; a file cut short while it is read only ends early.
#include "tools/file_source.h"

#include <csignal>
#include <filesystem>

#include "tests/support/random_bytes.h"
#include "tests/tools/tool_fixture.h"
#include "tools/interruption.h"

namespace kova::tool {
namespace {

Bytes random_file(std::size_t size) {
    return test::random_bytes(size, 7);
}

class FileSourceTest : public ToolTest {
  protected:
    ~FileSourceTest() override { clear_interruption(); }

    // Takes the whole file in pieces of the sizes given, in turn.
    Bytes take_all(FileSource& source, std::initializer_list<std::size_t> sizes) {
        Bytes taken;
        for (std::size_t turn = 0; !source.at_end(); ++turn) {
            const std::span<const uint8_t> piece = source.take(sizes.begin()[turn % sizes.size()]);
            EXPECT_FALSE(piece.empty());
            taken.insert(taken.end(), piece.begin(), piece.end());
        }
        return taken;
    }
};

TEST_F(FileSourceTest, EveryByteOnceInOrderAcrossThePieces) {
    // Past several pieces of the buffer, and not a whole number of them.
    const Bytes file = random_file(3 * 131072 + 12345);
    write("A._01", file);
    // The sizes kovatool's reader takes: a header, record heads, tracks, packed lengths, and
    // the largest piece it skips or drains at once.
    const std::initializer_list<std::size_t> patterns[] = {
        {796, 3, 9216}, {3, 1, 2, 18432}, {65536}, {1}, {65535, 2, 9216, 3}};
    std::vector<uint8_t> buffer;
    for (const auto& sizes : patterns) {
        FileSource source(buffer);
        ASSERT_TRUE(source.open(path("A._01")).ok());
        EXPECT_TRUE(take_all(source, sizes) == file);
        EXPECT_TRUE(source.take(10).empty());
        EXPECT_TRUE(source.status().ok());
    }
}

// A look ahead takes nothing and reads nothing: it shows what the buffer holds.
TEST_F(FileSourceTest, PeekShowsTheBytesAtHandWithoutTakingThem) {
    const Bytes file = random_file(1000);
    write("A._01", file);
    std::vector<uint8_t> buffer;
    FileSource source(buffer);
    ASSERT_TRUE(source.open(path("A._01")).ok());
    EXPECT_TRUE(source.peek(3).empty()) << "nothing read yet";
    source.take(10);
    const std::span<const uint8_t> ahead = source.peek(3);
    EXPECT_TRUE(Bytes(ahead.begin(), ahead.end()) == Bytes(file.begin() + 10, file.begin() + 13));
    EXPECT_EQ(source.peek(5000).size(), 990u);
    const std::span<const uint8_t> taken = source.take(3);
    EXPECT_TRUE(Bytes(taken.begin(), taken.end()) == Bytes(file.begin() + 10, file.begin() + 13));
}

TEST_F(FileSourceTest, AFileCutShortWhileItIsReadEndsEarly) {
    write("A._01", random_file(4 * 131072));
    std::vector<uint8_t> buffer;
    FileSource source(buffer);
    ASSERT_TRUE(source.open(path("A._01")).ok());
    EXPECT_EQ(source.take(1000).size(), 1000u);
    std::filesystem::resize_file(path("A._01"), 200000);
    std::size_t taken = 1000;
    while (!source.at_end()) {
        taken += source.take(9216).size();
    }
    EXPECT_EQ(taken, 200000u);
    EXPECT_TRUE(source.status().ok());
}

TEST_F(FileSourceTest, RefusalsAndInterruptionAreItsStatus) {
    std::vector<uint8_t> buffer;
    {
        FileSource source(buffer);
        EXPECT_EQ(source.open(path("none")).message,
                  path("none") + ": cannot open: No such file or directory");
    }
    std::filesystem::create_directory(path("dir"));
    {
        FileSource source(buffer);
        EXPECT_EQ(source.open(path("dir")).message, path("dir") + ": is a directory");
    }
    write("A._01", random_file(1000));
    FileSource source(buffer);
    ASSERT_TRUE(source.open(path("A._01")).ok());
    note_interruption(SIGTERM);
    EXPECT_TRUE(source.take(10).empty());
    EXPECT_EQ(source.status().code, exit_interrupted);
}

}  // namespace
}  // namespace kova::tool
