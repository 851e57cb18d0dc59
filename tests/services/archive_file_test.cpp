#include "services/archive_file.h"

#include <gtest/gtest.h>

#include "run/archive_state.h"
#include "run/kova.h"
#include "services/set_discovery.h"
#include "tests/services/archive_run_fixture.h"

namespace kova {
namespace {

using test::header_only_archive;
namespace keys = test::keys;

class OpenArchiveTest : public test::ArchiveRunTest {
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

// The label image's header is the 796 bytes behind the data image, read from wherever the
// file stands.
class LabelHeaderTest : public test::ArchiveRunTest {
  protected:
    LabelHeaderTest() {
        std::vector<uint8_t> bytes = header_only_archive(2, 3, "data");
        const std::vector<uint8_t> label = header_only_archive(2, 3, "label");
        bytes.insert(bytes.end(), label.begin(), label.end());
        bytes.push_back(0xAB);
        dos().add_file("PROJECT._02", bytes);
        EXPECT_EQ(open_archive(kova, "PROJECT._02"), 0);
    }

    const ArchiveHeader& label_header() const { return kova.archive.label_header; }
    uint32_t position() { return *dos().seek(kova.archive.archive_fd, SeekOrigin::current, 0); }
};

TEST_F(LabelHeaderTest, ReadsTheHeaderBehindTheDataImage) {
    EXPECT_EQ(read_label_header(kova), 0);
    EXPECT_EQ(label_header().description(), "label");
    EXPECT_EQ(position(), 2 * header_bytes);
    EXPECT_EQ(keyboard().keys_read(), 0u);
}

TEST_F(LabelHeaderTest, ReadErrorAnsweredWithEnterReadsAgainFromTheSamePlace) {
    dos().fail_read_call(dos().read_calls + 1);
    keyboard().script({keys::enter});
    EXPECT_EQ(read_label_header(kova), 0);
    EXPECT_EQ(label_header().description(), "label");
    EXPECT_EQ(position(), 2 * header_bytes);
}

TEST_F(LabelHeaderTest, HeaderCutShortIsAskedAgainUntilEsc) {
    dos().seek(kova.archive.archive_fd, SeekOrigin::start, 2 * header_bytes - 10);
    bool shown = false;
    keyboard().script(keys::enter, [&] {
        shown = shows(11, 13, "An error occurred while trying to read from the");
    });
    keyboard().script({keys::esc});
    const int reads = dos().read_calls;
    EXPECT_EQ(read_label_header(kova), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dos().read_calls, reads + 2);
    EXPECT_EQ(position(), 2 * header_bytes + 1);
}

TEST_F(LabelHeaderTest, EndOfFileIsSeenAtTheReadPositionAndThePositionKept) {
    EXPECT_FALSE(at_end_of_archive(kova));
    EXPECT_EQ(position(), header_bytes);
    dos().seek(kova.archive.archive_fd, SeekOrigin::end, -1);
    EXPECT_FALSE(at_end_of_archive(kova));
    dos().seek(kova.archive.archive_fd, SeekOrigin::end, 0);
    EXPECT_TRUE(at_end_of_archive(kova));
    EXPECT_EQ(position(), 2 * header_bytes + 1);
}

TEST_F(LabelHeaderTest, FailedCloseIsAskedAgainWhileTheUserAnswersEnter) {
    const FileHandle file = kova.archive.archive_fd;
    dos().fail_close(2);
    keyboard().script({keys::enter, keys::enter});
    EXPECT_EQ(close_archive(kova), 0);
    EXPECT_EQ(dos().closes, (std::vector<FileHandle>{file, file, file}));
    EXPECT_EQ(kova.archive.archive_fd, no_file);
    EXPECT_TRUE(dos().open_files().empty());
}

TEST_F(LabelHeaderTest, FailedCloseAnsweredWithEscLeavesTheFileOpen) {
    const FileHandle file = kova.archive.archive_fd;
    dos().fail_close(1);
    keyboard().script({keys::esc});
    EXPECT_EQ(close_archive(kova), 1);
    EXPECT_EQ(kova.archive.archive_fd, file);
    EXPECT_EQ(dos().open_files(), std::vector<std::string>{"PROJECT._02"});
}

}  // namespace
}  // namespace kova
