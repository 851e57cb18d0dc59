#include "platform/linux/buffered_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "tests/support/random_bytes.h"
#include "tests/support/temporary_directory.h"

namespace kova::linux_provider {
namespace {

using Bytes = std::vector<uint8_t>;

class BufferedFileTest : public testing::Test {
  protected:
    ~BufferedFileTest() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // Writes `bytes` as the file and opens it.
    BufferedFile& open(const Bytes& bytes) {
        test::write_file(path_, bytes);
        fd_ = ::open(path_.c_str(), O_RDONLY);
        file_.emplace(fd_);
        return *file_;
    }
    // Reads `count` bytes: what came, or nothing for an error.
    Bytes read(std::size_t count) {
        Bytes bytes(count);
        const int got = file_->read(bytes);
        bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        return bytes;
    }
    void append(const Bytes& bytes) {
        std::ofstream(path_, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void overwrite(const Bytes& bytes) { test::write_file(path_, bytes); }

    test::TemporaryDirectory directory_;
    std::string path_ = directory_.file("archive");
    int fd_ = -1;
    std::optional<BufferedFile> file_;
};

Bytes random_bytes(std::size_t count) {
    return test::random_bytes(count, 3);
}

// Reads of every size the programs make, in the order a record stream makes them, across the
// buffer's edges and past the end of the file: each gives the file's own bytes at the position.
TEST_F(BufferedFileTest, ReadsGiveTheFilesBytesWhereverTheyFall) {
    const Bytes bytes = random_bytes(200000);
    open(bytes);
    const std::size_t sizes[] = {2, 1,    9216, 2,     1,    1,    2, 1,
                                 2, 6000, 796,  40000, 4095, 4096, 3, 70000};
    std::size_t position = 0;
    for (int round = 0; position < bytes.size(); ++round) {
        for (const std::size_t size : sizes) {
            const std::size_t count = std::min(size, bytes.size() - position);
            ASSERT_EQ(read(size), Bytes(bytes.begin() + position, bytes.begin() + position + count))
                << "round " << round << ", a read of " << size << " at " << position;
            position += count;
            ASSERT_EQ(file_->seek(SeekOrigin::current, 0), position);
        }
    }
    EXPECT_EQ(read(10), Bytes{});
}

TEST_F(BufferedFileTest, SeeksMoveTheReadPositionAsLseekDoes) {
    const Bytes bytes = random_bytes(50000);
    open(bytes);
    ASSERT_EQ(read(3).size(), 3u);  // fills the buffer
    struct Case {
        SeekOrigin origin;
        int32_t offset;
        std::optional<uint32_t> result;
        uint32_t position;  // where the next read starts
    } cases[] = {
        {SeekOrigin::current, 0, 3, 3},
        {SeekOrigin::current, 100, 103, 103},
        {SeekOrigin::start, 40000, 40000, 40000},  // outside what is buffered
        {SeekOrigin::current, -39990, 10, 10},
        {SeekOrigin::current, -11, std::nullopt, 10},  // before the start: refused, no move
        {SeekOrigin::end, 0, 50000, 50000},
        {SeekOrigin::end, -5, 49995, 49995},
        {SeekOrigin::end, 100, 50100, 50100},  // past the end: reads give nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(file_->seek(c.origin, c.offset), c.result);
        const std::size_t from = std::min<std::size_t>(c.position, bytes.size());
        const std::size_t to = std::min<std::size_t>(from + 20, bytes.size());
        EXPECT_EQ(read(20), Bytes(bytes.begin() + from, bytes.begin() + to));
        file_->seek(SeekOrigin::start, static_cast<int32_t>(c.position));
    }
}

// A file that has ended is read again from the file: bytes added since are found.
TEST_F(BufferedFileTest, BytesAddedAfterTheEndWasMetAreRead) {
    open(Bytes{1, 2, 3});
    EXPECT_EQ(read(2), (Bytes{1, 2}));
    EXPECT_EQ(read(2), (Bytes{3}));
    EXPECT_EQ(read(2), Bytes{});
    append(Bytes{4, 5, 6});
    EXPECT_EQ(read(2), (Bytes{4, 5}));
    EXPECT_EQ(read(9000), (Bytes{6}));
}

TEST_F(BufferedFileTest, ForgottenBytesAreReadAgain) {
    open(Bytes(100, 0x11));
    EXPECT_EQ(read(1), Bytes{0x11});
    overwrite(Bytes(100, 0x22));
    EXPECT_EQ(read(1), Bytes{0x11}) << "still the buffered byte";
    file_->forget();
    EXPECT_EQ(read(1), Bytes{0x22});
}

TEST_F(BufferedFileTest, AReadThatFailsAnswersMinusOne) {
    // A directory opens for reading, but every read of it fails.
    fd_ = ::open(directory_.path().c_str(), O_RDONLY);
    file_.emplace(fd_);
    Bytes small(3);
    Bytes large(9216);
    EXPECT_EQ(file_->read(small), -1);
    EXPECT_EQ(file_->read(large), -1);
    EXPECT_EQ(file_->seek(SeekOrigin::current, 0), 0u);
}

}  // namespace
}  // namespace kova::linux_provider
