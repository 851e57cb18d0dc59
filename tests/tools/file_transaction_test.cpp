// The files of one command are made whole or not at all, and a path that is not a regular file
// is refused as an input at once.
#include "tools/file_transaction.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <thread>

#include "tests/tools/tool_fixture.h"
#include "tools/background_writer.h"
#include "tools/interruption.h"

namespace kova::tool {
namespace {

class FileTransactionTest : public ToolTest {
  protected:
    ~FileTransactionTest() override { clear_interruption(); }

    // Every name in the directory `name` (the test directory by default), hidden ones too.
    std::vector<std::string> names(const std::string& name = "") const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path(name))) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(FileTransactionTest, CommitPlacesEveryFileAndLeavesNoTemporary) {
    write("old", Bytes{1});
    FileTransaction files(false);
    EXPECT_TRUE(files.make_directories(path("a/b/c")).ok());
    EXPECT_TRUE(files.check_free(path("a/b/c/one")).ok());
    EXPECT_EQ(files.check_free(path("old")).message,
              path("old") + ": exists already (--force replaces it)");
    EXPECT_EQ(files.check_free(path("a")).message, path("a") + ": is a directory");
    ASSERT_TRUE(files.add(path("a/b/c/one"), Bytes{1, 2}).ok());
    ASSERT_TRUE(files.add(path("two"), Bytes{3}).ok());
    EXPECT_EQ(names("a/b/c").size(), 1u) << "the temporary file";
    EXPECT_FALSE(exists("a/b/c/one"));
    ASSERT_TRUE(files.commit().ok());
    EXPECT_TRUE(read("a/b/c/one") == (Bytes{1, 2}));
    EXPECT_EQ(names("a/b/c"), std::vector<std::string>{"one"});
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "old", "two"}));
}

TEST_F(FileTransactionTest, UncommittedFilesAndMadeDirectoriesAreTakenBack) {
    std::filesystem::create_directories(path("kept"));
    {
        FileTransaction files(false);
        ASSERT_TRUE(files.make_directories(path("kept/new/deeper")).ok());
        ASSERT_TRUE(files.add(path("kept/new/deeper/x"), Bytes{1}).ok());
    }
    EXPECT_EQ(names(), std::vector<std::string>{"kept"});
    EXPECT_TRUE(names("kept").empty());
}

// A file placed by a commit that fails further on is removed again, and a file it replaced is
// put back.
TEST_F(FileTransactionTest, AFailedCommitTakesBackWhatItPlaced) {
    write("first", Bytes{9, 9});
    FileTransaction files(true);
    ASSERT_TRUE(files.add(path("first"), Bytes{1}).ok());
    ASSERT_TRUE(files.add(path("second"), Bytes{2}).ok());
    // The second file's temporary vanishes behind the transaction's back.
    for (const std::string& name : names()) {
        if (name.rfind(".second.", 0) == 0) {
            std::filesystem::remove(path(name));
        }
    }
    const Status status = files.commit();
    EXPECT_EQ(status.code, exit_file_error);
    EXPECT_NE(status.message.find(path("second") + ": cannot create: "), std::string::npos);
    EXPECT_TRUE(read("first") == (Bytes{9, 9}));
    EXPECT_EQ(names(), std::vector<std::string>{"first"});
}

TEST_F(FileTransactionTest, AnInterruptionBeforeTheCommitPlacesNothing) {
    FileTransaction files(false);
    ASSERT_TRUE(files.add(path("one"), Bytes{1}).ok());
    note_interruption(SIGTERM);
    const Status status = files.commit();
    EXPECT_EQ(status.code, exit_interrupted);
    EXPECT_EQ(status.message, "interrupted by SIGTERM");
    EXPECT_TRUE(names().empty());
}

// The syncs wait for the commit, files kept open for them as far as the descriptors allowed
// reach; a set larger than that is synced and placed whole all the same, and taken back whole.
TEST_F(FileTransactionTest, ManyFilesAreSyncedAndPlacedOrTakenBack) {
    // A quarter of 80 descriptors: 20 files kept open; the limit is put back however the test
    // ends.
    struct DescriptorLimit {
        struct rlimit before {};
        DescriptorLimit() {
            ::getrlimit(RLIMIT_NOFILE, &before);
            struct rlimit few = before;
            few.rlim_cur = 80;
            ::setrlimit(RLIMIT_NOFILE, &few);
        }
        ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &before); }
    } limit;
    const auto open_files = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit);
        const auto open_before = open_files();
        {
            FileTransaction files(false);
            for (uint8_t i = 0; i < 80; ++i) {
                ASSERT_TRUE(files.add(path("file" + std::to_string(i)), Bytes{i}).ok());
            }
            EXPECT_EQ(names().size(), 80u) << "the temporary files";
            EXPECT_LE(open_files() - open_before, 20);
            if (commit) {
                ASSERT_TRUE(files.commit().ok());
            }
        }
        EXPECT_EQ(open_files(), open_before);
        const std::vector<std::string> left = names();
        EXPECT_EQ(left.size(), commit ? 80u : 0u);
        for (const std::string& name : left) {
            EXPECT_TRUE(read(name) == Bytes{static_cast<uint8_t>(std::stoi(name.substr(4)))});
            std::filesystem::remove(path(name));
        }
    }
}

// Files written by a thread of their own: each buffer handed over comes back with the next
// one, and a file that could not be written is the failure of what follows.
TEST_F(FileTransactionTest, BackgroundWriterWritesInOrderAndKeepsTheFirstFailure) {
    FileTransaction files(false);
    {
        BackgroundWriter writer(files);
        Bytes buffer{1, 2, 3};
        ASSERT_TRUE(writer.add(path("one"), buffer).ok());
        buffer = {4};
        ASSERT_TRUE(writer.add(path("two"), buffer).ok());
        EXPECT_TRUE(buffer == (Bytes{1, 2, 3})) << "the first file's buffer, given back";
        ASSERT_TRUE(writer.finish().ok());
    }
    ASSERT_TRUE(files.commit().ok());
    EXPECT_TRUE(read("one") == (Bytes{1, 2, 3}));
    EXPECT_TRUE(read("two") == Bytes{4});

    FileTransaction failing(false);
    BackgroundWriter writer(failing);
    Bytes buffer{5};
    ASSERT_TRUE(writer.add(path("none/three"), buffer).ok());
    const std::string cannot = path("none/three") + ": cannot create: No such file or directory";
    EXPECT_EQ(writer.add(path("four"), buffer).message, cannot);
    EXPECT_EQ(writer.finish().message, cannot);
}

TEST_F(FileTransactionTest, ForceReplacesAndLeavesNoOldCopy) {
    write("image", Bytes{7});
    FileTransaction files(true);
    ASSERT_TRUE(files.add(path("image"), Bytes{8}).ok());
    ASSERT_TRUE(files.commit().ok());
    EXPECT_TRUE(read("image") == Bytes{8});
    EXPECT_EQ(names(), std::vector<std::string>{"image"});
}

// A set whose last image is refused leaves nothing: no member, no temporary, no directory made.
TEST_F(FileTransactionTest, ARefusedImageLeavesNoPartOfTheSet) {
    write("good.img", Bytes(368640, 0));
    write("odd.img", Bytes(1000, 0));
    const Run pack = run({"pack", "--set", "P", "--directory", path("out/sub"), path("good.img"),
                          path("good.img"), path("odd.img")});
    EXPECT_EQ(pack.code, exit_refused);
    EXPECT_EQ(names(), (std::vector<std::string>{"good.img", "odd.img"}));
}

TEST_F(FileTransactionTest, InputsThatAreNoRegularFilesAreRefusedAtOnce) {
    write("disk.img", Bytes(368640, 0));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // Nothing ever writes to the FIFO: a command that opened it for reading the usual way would
    // wait for a writer for ever.
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
    } cases[] = {
        {{"verify", path("fifo")}, path("fifo")},
        {{"info", path("fifo")}, path("fifo")},
        {{"extract", path("fifo"), "-o", path("x.img")}, path("fifo")},
        {{"pack", "-o", path("B._01"), path("fifo")}, path("fifo")},
        {{"pack", "-o", path("B._01"), "--label", path("fifo"), path("disk.img")}, path("fifo")},
        {{"verify", "/dev/null"}, "/dev/null"},
        {{"info", path("")}, path("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.input);
        const Run refused = run(c.arguments);
        EXPECT_EQ(refused.code, exit_file_error);
        EXPECT_NE(refused.err.find(": " + c.input + ": "), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(c.input == "/dev/null" ? "is a device, not a regular file"
                                   : c.input == path("")  ? "is a directory"
                                                          : "is a FIFO, not a regular file"),
                  std::string::npos)
            << refused.err;
    }
}

}  // namespace
}  // namespace kova::tool
