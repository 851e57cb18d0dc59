#include "services/set_discovery.h"

#include <gtest/gtest.h>

#include "run/archive_state.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "tests/services/archive_run_fixture.h"

namespace kova {
namespace {

using test::header_only_archive;
namespace keys = test::keys;

class SetDiscoveryTest : public test::ArchiveRunTest {
  protected:
    void single_file(const std::string& path) {
        kova.frame.single_file_mode = flag_on;
        kova.frame.archive_path = path;
    }
};

TEST_F(SetDiscoveryTest, SetOfTheFirstFileInNameOrderIsTaken) {
    dos().add_file("BETA._01", header_only_archive(1, 3, "beta"));
    dos().add_file("ALPHA._02", header_only_archive(2, 2, "alpha two"));
    dos().add_file("ALPHA._01", header_only_archive(1, 2, "alpha one"));
    EXPECT_EQ(find_archive_set(kova), 0);
    EXPECT_EQ(kova.archive.set_name, "ALPHA");
    EXPECT_EQ(data_header().description(), "alpha one");
    EXPECT_EQ(data_header().disk_count(), 2);
    EXPECT_EQ(dos().searches, std::vector<std::string>{"*._*"});
    EXPECT_EQ(dos().opens, std::vector<std::string>{"ALPHA._01"});
    EXPECT_TRUE(dos().open_files().empty());
    EXPECT_EQ(kova.archive.archive_fd, no_file);
}

TEST_F(SetDiscoveryTest, LoneMemberIsTheSet) {
    dos().add_file("PROJECT._03", header_only_archive(3, 5, "third only"));
    EXPECT_EQ(find_archive_set(kova), 0);
    EXPECT_EQ(kova.archive.set_name, "PROJECT");
    EXPECT_EQ(kova.archive.single_disk_number, 3);
    EXPECT_EQ(data_header().description(), "third only");
    EXPECT_EQ(data_header().disk_count(), 5);
}

TEST_F(SetDiscoveryTest, AnyFileAttributeIsFoundButNoDirectory) {
    for (uint8_t attributes : {test::attribute_hidden, test::attribute_read_only,
                               test::attribute_system, test::attribute_archive}) {
        test::TestPlatform other;
        Platform other_platform = other.platform();
        Kova run(other_platform);
        other.dos.add_directory("A._01");
        other.dos.add_file("B._01", header_only_archive(1, 1), attributes);
        EXPECT_EQ(find_archive_set(run), 0) << int{attributes};
        EXPECT_EQ(run.archive.set_name, "B") << int{attributes};
    }
    dos().add_directory("PROJECT._01");
    EXPECT_EQ(find_archive_set(kova), 1);
}

TEST_F(SetDiscoveryTest, SignatureIsNotLookedAt) {
    std::vector<uint8_t> notes(header_bytes, 0);
    notes[0x0E] = 9;
    dos().add_file("NOTES._TX", notes);
    EXPECT_EQ(find_archive_set(kova), 0);
    EXPECT_EQ(kova.archive.set_name, "NOTES");
    EXPECT_EQ(kova.archive.single_disk_number, 0);
    EXPECT_EQ(data_header().disk_count(), 9);
}

TEST_F(SetDiscoveryTest, NothingFoundOrNotOpened) {
    dos().add_file("README.TXT", {1, 2, 3});
    EXPECT_EQ(find_archive_set(kova), 1);

    dos().add_file("PROJECT._01", header_only_archive(1, 7));
    dos().fail_open("PROJECT._01", 1);
    EXPECT_EQ(find_archive_set(kova), 1);
    EXPECT_EQ(data_header().bytes, ArchiveHeader::initial().bytes);
    EXPECT_EQ(keyboard().keys_read(), 0u);
}

TEST_F(SetDiscoveryTest, SingleFileIsSearchedAndOpenedUnderItsPath) {
    dos().add_file("SUB/PROJECT._0C", header_only_archive(12, 20, "in sub"));
    dos().add_file("OTHER._01", header_only_archive(1, 1, "not this"));
    single_file("SUB\\PROJECT._0C");
    EXPECT_EQ(find_archive_set(kova), 0);
    EXPECT_EQ(dos().searches, std::vector<std::string>{"SUB\\PROJECT._0C"});
    EXPECT_EQ(dos().opens, std::vector<std::string>{"SUB\\PROJECT._0C"});
    EXPECT_EQ(kova.archive.set_name, "PROJECT");
    EXPECT_EQ(kova.archive.single_disk_number, 12);
    EXPECT_EQ(data_header().description(), "in sub");
}

TEST_F(SetDiscoveryTest, SingleFileMissingOrUnnamedIsNotFound) {
    dos().add_file("PROJECT._01", header_only_archive(1, 1));
    for (const char* path : {"", "PROJECT._02", "SUB\\PROJECT._01"}) {
        single_file(path);
        EXPECT_EQ(find_archive_set(kova), 1) << path;
    }
}

// A base name longer than eight characters must stay whole: the set's other members are
// found under it.
TEST_F(SetDiscoveryTest, LongBaseNameNamesTheOtherMembers) {
    dos().add_file("release-2024._01", header_only_archive(1, 2));
    dos().add_file("release-2024._02", header_only_archive(2, 2, "second"));
    EXPECT_EQ(find_archive_set(kova), 0);
    EXPECT_EQ(kova.archive.set_name, "release-2024");
    EXPECT_EQ(peek_header(kova, 2), 0);
    EXPECT_EQ(data_header().description(), "second");
}

TEST_F(SetDiscoveryTest, ShortFileLeavesTheRestOfTheHeader) {
    kova.archive.data_header.set_description("from before");
    dos().add_file("PROJECT._01", {'K', 'O', 'V', 'A', 0, 0, 0x80, 0x3F, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(find_archive_set(kova), 0);
    EXPECT_EQ(data_header().stored_checksum(), 0x04030201u);
    EXPECT_EQ(data_header().media_type(), 5);
    EXPECT_EQ(data_header().disk_count(), 7);
    EXPECT_EQ(data_header().description(), "from before");
}

// An empty first file made a set of the initial header's 0 diskettes, which ended "complete"
// at once having written nothing. A file that ends before its disk count is not found.
TEST_F(SetDiscoveryTest, FirstFileEndingBeforeItsDiskCountIsNotFound) {
    for (std::size_t length : {0, 1, 4, 10, 14}) {
        SCOPED_TRACE(length);
        test::TestPlatform fresh;
        Platform fresh_platform = fresh.platform();
        Kova run(fresh_platform);
        std::vector<uint8_t> file = header_only_archive(1, 3);
        file.resize(length);
        fresh.dos.add_file("PROJECT._01", file);
        EXPECT_EQ(find_archive_set(run), 1);
    }
}

// A DOS error on the first header read used to be passed over: data_header kept its initial
// zeros, the set showed 0 diskettes, and the run ended "Transfer complete." with exit code 0
// having written nothing. The file now counts as one that cannot be read.
TEST_F(SetDiscoveryTest, FailedHeaderReadCountsAsNoArchiveFound) {
    dos().add_file("PROJECT._01", header_only_archive(1, 9));
    dos().fail_read_call(1);
    EXPECT_EQ(find_archive_set(kova), 1);
    EXPECT_EQ(data_header().bytes, ArchiveHeader::initial().bytes);
    EXPECT_TRUE(dos().open_files().empty());
}

TEST_F(SetDiscoveryTest, ShortHeaderReadIsNotTested) {
    std::vector<uint8_t> file = header_only_archive(1, 9);
    file.resize(15);  // up to disk_count
    dos().add_file("PROJECT._01", file);
    EXPECT_EQ(find_archive_set(kova), 0);
    EXPECT_EQ(data_header().disk_count(), 9);
    EXPECT_EQ(data_header().description(), "");
    EXPECT_TRUE(dos().open_files().empty());
}

TEST_F(SetDiscoveryTest, PeekReadsTheNamedMemberAndClosesIt) {
    kova.archive.set_name = "PROJECT";
    dos().add_file("PROJECT._0A", header_only_archive(10, 16, "tenth"));
    EXPECT_EQ(peek_header(kova, 10), 0);
    EXPECT_EQ(dos().opens, std::vector<std::string>{"PROJECT._0a"});
    EXPECT_EQ(data_header().description(), "tenth");
    EXPECT_TRUE(dos().open_files().empty());

    EXPECT_EQ(peek_header(kova, 16), 1);
    EXPECT_EQ(dos().opens.back(), "PROJECT._10");
    EXPECT_EQ(data_header().description(), "tenth");
    EXPECT_EQ(keyboard().keys_read(), 0u);
}

}  // namespace
}  // namespace kova
