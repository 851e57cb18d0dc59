#include "archive/set_discovery.h"

#include <gtest/gtest.h>

#include "test_platform.h"
#include "ui/keyboard_input.h"
#include "ui/screen.h"

namespace kova {
namespace {

using test::header_only_archive;
namespace keys = test::keys;

class SetDiscoveryTest : public ::testing::Test {
  protected:
    SetDiscoveryTest() : platform(test_platform.platform()), kova(platform) {
        init_video(kova);
        init_keyboard(kova);
    }

    test::TestDos& dos() { return test_platform.dos; }
    test::ScriptedKeyboard& keyboard() { return test_platform.keyboard; }
    const ArchiveHeader& data_header() const { return kova.archive.data_header; }
    bool shows(int row, int column, const std::string& text) const {
        return test::screen_text(test_platform.video, row, column, static_cast<int>(text.size())) ==
               text;
    }

    void single_file(const std::string& path) {
        kova.frame.single_file_mode = flag_on;
        kova.frame.archive_path = path;
    }

    test::TestPlatform test_platform;
    Platform platform;
    Kova kova;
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
        Platform platform = fresh.platform();
        Kova run(platform);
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

class OpenArchiveTest : public SetDiscoveryTest {
  protected:
    OpenArchiveTest() { dos().add_file("PROJECT._02", header_only_archive(2, 3, "second")); }

    uint32_t position() { return *dos().seek(kova.archive.archive_fd, SeekOrigin::current, 0); }
};

TEST_F(OpenArchiveTest, LeavesTheFileOpenBehindItsHeader) {
    std::vector<uint8_t> bytes = header_only_archive(2, 3, "second");
    bytes.push_back(0xAB);
    dos().add_file("PROJECT._02", bytes);
    EXPECT_EQ(open_archive(kova, "PROJECT._02"), 0);
    EXPECT_EQ(dos().open_files(), std::vector<std::string>{"PROJECT._02"});
    EXPECT_EQ(position(), header_bytes);
    EXPECT_EQ(data_header().description(), "second");
}

TEST_F(OpenArchiveTest, OpenErrorIsAskedAgainUntilEsc) {
    dos().fail_open("PROJECT._02", test::always);
    keyboard().script({keys::enter, keys::esc});
    BiosVideo& video = test_platform.video;
    auto before = std::vector<uint8_t>(video.cells().begin(), video.cells().end());
    EXPECT_EQ(open_archive(kova, "PROJECT._02"), 1);
    EXPECT_EQ(dos().opens.size(), 2u);
    EXPECT_EQ(keyboard().keys_left(), 0u);
    EXPECT_TRUE(dos().open_files().empty());
    EXPECT_EQ(kova.archive.archive_fd, no_file);
    // The dialog gives back what it covered.
    EXPECT_TRUE(std::equal(before.begin() + 10 * 160, before.begin() + 23 * 160,
                           video.cells().begin() + 10 * 160));
}

TEST_F(OpenArchiveTest, OpenErrorAnsweredWithEnterOpensOnRetry) {
    dos().fail_open("PROJECT._02", 2);
    keyboard().script({keys::enter, keys::enter});
    EXPECT_EQ(open_archive(kova, "PROJECT._02"), 0);
    EXPECT_EQ(dos().opens.size(), 3u);
    EXPECT_EQ(data_header().description(), "second");
    EXPECT_EQ(dos().open_files().size(), 1u);
}

TEST_F(OpenArchiveTest, OpenErrorDialogShowsItsText) {
    dos().fail_open("PROJECT._02", 1);
    bool shown = false;
    keyboard().script(keys::esc, [&] {
        shown = shows(11, 13, "An error occurred while trying to open/create the");
    });
    EXPECT_EQ(open_archive(kova, "PROJECT._02"), 1);
    EXPECT_TRUE(shown);
}

TEST_F(OpenArchiveTest, ReadErrorAnsweredWithEnterReadsAgain) {
    dos().fail_read_call(1);
    dos().fail_read_call(2);
    bool shown = false;
    keyboard().script(keys::enter, [&] {
        shown = shows(11, 13, "An error occurred while trying to read from the");
    });
    keyboard().script({keys::enter});
    EXPECT_EQ(open_archive(kova, "PROJECT._02"), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dos().read_calls, 3);
    EXPECT_EQ(data_header().description(), "second");
    EXPECT_EQ(position(), header_bytes);
}

TEST_F(OpenArchiveTest, ReadErrorAnsweredWithEscClosesTheFile) {
    kova.archive.data_header.set_description("before");
    dos().fail_read_at("PROJECT._02", 100, test::always);
    keyboard().script({keys::esc});
    EXPECT_EQ(open_archive(kova, "PROJECT._02"), 1);
    EXPECT_TRUE(dos().open_files().empty());
    EXPECT_EQ(dos().closes.size(), 1u);
    EXPECT_EQ(kova.archive.archive_fd, no_file);
    EXPECT_EQ(data_header().description(), "before");
}

TEST_F(OpenArchiveTest, WrongSignatureClosesTheFileWithoutDialog) {
    for (const char* signature : {"kova", "KOVa", "XXXX", "KOV"}) {
        std::vector<uint8_t> bytes = header_only_archive(1, 1);
        std::fill_n(bytes.begin(), 4, 0);
        std::copy_n(signature, std::char_traits<char>::length(signature), bytes.begin());
        dos().add_file("PROJECT._01", bytes);
        EXPECT_EQ(open_archive(kova, "PROJECT._01"), 1) << signature;
        EXPECT_TRUE(dos().open_files().empty()) << signature;
    }
    EXPECT_EQ(keyboard().keys_read(), 0u);
    EXPECT_EQ(kova.archive.archive_fd, no_file);
}

TEST_F(OpenArchiveTest, ShortFileKeepsThePreviousHeadersBytes) {
    EXPECT_EQ(peek_header(kova, 0), 1);  // set_name is empty: nothing there
    kova.archive.set_name = "PROJECT";
    ASSERT_EQ(peek_header(kova, 2), 0);
    dos().add_file("PROJECT._03", {'K', 'O', 'V', 'A', 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 4, 3});
    EXPECT_EQ(open_archive(kova, "PROJECT._03"), 0);
    EXPECT_EQ(data_header().media_type(), 4);
    EXPECT_EQ(data_header().disk_number(), 3);
    EXPECT_EQ(data_header().disk_count(), 3);  // from PROJECT._02
    EXPECT_EQ(data_header().description(), "second");
    EXPECT_EQ(position(), 14u);
}

// A file too short to hold a signature came through on the signature of the header read
// before it: an empty PROJECT._03 after PROJECT._02 was taken as an archive.
TEST_F(OpenArchiveTest, FileTooShortForASignatureIsRefused) {
    ASSERT_EQ(open_archive(kova, "PROJECT._02"), 0);
    dos().close(kova.archive.archive_fd);
    for (std::vector<uint8_t> bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{'K'}, std::vector<uint8_t>{'K', 'O', 'V'}}) {
        dos().add_file("PROJECT._03", bytes);
        EXPECT_EQ(open_archive(kova, "PROJECT._03"), 1) << bytes.size();
        EXPECT_TRUE(dos().open_files().empty());
    }
    dos().add_file("PROJECT._03", {'K', 'O', 'V', 'A'});
    EXPECT_EQ(open_archive(kova, "PROJECT._03"), 0);
    EXPECT_EQ(data_header().description(), "second");
}

}  // namespace
}  // namespace kova
