#include "services/track_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "format/archive_writer.h"
#include "format/blank_format.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/kova.h"
#include "screen/keyboard_input.h"
#include "screen/screen.h"
#include "tests/platform/test_platform.h"
#include "tests/support/packed_sample.h"

namespace kova {
namespace {

using Bytes = std::vector<uint8_t>;
namespace keys = test::keys;

constexpr const char* archive_path = "SET._01";

Bytes concat(std::initializer_list<Bytes> pieces) {
    Bytes all;
    for (const Bytes& piece : pieces) {
        all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
}

class TrackStreamTest : public testing::Test {
  protected:
    TrackStreamTest() : platform(test_platform.platform()), kova(platform) {
        init_video(kova.screen);
        init_keyboard(kova.screen);
        kova.diskette.track_bytes = 4608;
        // A 1.44M diskette in drive A:, as identification leaves it: an invalidation clears
        // its FAT and root directory.
        std::vector<uint8_t> diskette = blank_diskette_image(4);
        std::copy_n(diskette.begin(), 512, kova.diskette.boot_buffer.begin());
        kova.diskette.inserted_media_type = 4;
        test_platform.disk.insert(0, diskette);
    }

    // How many times the diskette was invalidated: each invalidation ends its FAT clearing
    // with the first FAT sector of an empty FAT.
    int invalidations() const {
        return static_cast<int>(std::count_if(
            test_platform.disk.calls.begin(), test_platform.disk.calls.end(),
            [](const test::DiskCall& call) {
                return call.kind == test::DiskCallKind::absolute_write && call.drive == 0 &&
                       call.sector == 1 && call.bytes[0] == 0xF0 && call.bytes[1] == 0xFF;
            }));
    }

    // Opens `file` as the archive, positioned at its first byte.
    void open(const Bytes& file) {
        test_platform.dos.add_file(archive_path, file);
        kova.archive.archive_fd = *test_platform.dos.open_read(archive_path);
    }
    uint32_t position() {
        return *test_platform.dos.seek(kova.archive.archive_fd, SeekOrigin::current, 0);
    }
    Bytes track() const {
        return Bytes(kova.archive.track_buffer.begin(),
                     kova.archive.track_buffer.begin() + kova.diskette.track_bytes);
    }
    void set_track(uint8_t value) { kova.archive.track_buffer.fill(value); }
    // Answers the next read-error dialog with `key`, checking first that it is on the screen.
    void answer_dialog(uint16_t key) {
        test_platform.keyboard.script(key, [this] {
            bool shown = false;
            EXPECT_EQ(invalidations(), dialogs + 1) << "not invalidated before the dialog";
            for (int row = 0; row < 25 && !shown; ++row) {
                shown = test::screen_text(test_platform.video, row, 0, 80)
                            .find("An error occurred while trying to read from the") !=
                        std::string::npos;
            }
            EXPECT_TRUE(shown) << "the read-error dialog is not on the screen";
            ++dialogs;
        });
    }

    test::TestPlatform test_platform;
    Platform platform;
    Kova kova;
    int dialogs = 0;
};

TEST_F(TrackStreamTest, EachEncodingWithItsLength) {
    Bytes raw_track(4608);
    for (std::size_t i = 0; i < raw_track.size(); ++i) {
        raw_track[i] = static_cast<uint8_t>(i * 7);
    }
    Bytes letters = concat({{0x41, 0x42, 0x43}, Bytes(4605, 0)});
    struct Case {
        const char* what;
        uint16_t track_bytes;
        Bytes record;
        Bytes track;
        uint32_t length;
    } cases[] = {
        {"fill E5h on 18 sectors", 9216, fill_record(0xE5), Bytes(9216, 0xE5), 4},
        {"raw on 9 sectors", 4608, raw_record(raw_track), raw_track, 4611},
        {"the 60-byte packed sample", 4608, packed_record(test::three_letters_and_zeros()), letters,
         65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kova.diskette.track_bytes = c.track_bytes;
        set_track(0x77);
        open(concat({c.record, fill_record(0x01)}));
        ASSERT_EQ(read_track_record(kova), 0);
        EXPECT_EQ(position(), c.length);
        EXPECT_EQ(track(), c.track);
        EXPECT_TRUE(std::all_of(kova.archive.track_buffer.begin() + c.track_bytes,
                                kova.archive.track_buffer.end(),
                                [](uint8_t b) { return b == 0x77; }));
        test_platform.dos.close(kova.archive.archive_fd);
    }
}

TEST_F(TrackStreamTest, TracksNotProducedKeepThePreviousBytes) {
    const Bytes hundred = {0x00, 0x64, 0x22};
    open(ArchiveFileBuilder()
             .fill(0x11)
             .packed(Bytes{})                 // packed_length 0: nothing read, nothing decoded
             .packed(hundred)                 // only the first 100 bytes
             .bytes(Bytes{0x00, 0x00, 0x07})  // an unknown encoding: 3 bytes, the track unchanged
             .fill(0x33, 0xFFFF)
             .fill(0x33, 0x1234)  // the prefix changes nothing
             .data());
    ASSERT_EQ(read_track_record(kova), 0);
    EXPECT_EQ(track(), Bytes(4608, 0x11));
    ASSERT_EQ(read_track_record(kova), 0);
    EXPECT_EQ(position(), 4u + 5u);
    EXPECT_EQ(track(), Bytes(4608, 0x11));
    ASSERT_EQ(read_track_record(kova), 0);
    EXPECT_EQ(track(), concat({Bytes(100, 0x22), Bytes(4508, 0x11)}));
    ASSERT_EQ(read_track_record(kova), 0);
    EXPECT_EQ(position(), 4u + 5u + 8u + 3u);
    EXPECT_EQ(track(), concat({Bytes(100, 0x22), Bytes(4508, 0x11)}));
    ASSERT_EQ(read_track_record(kova), 0);
    const Bytes first = track();
    set_track(0);
    ASSERT_EQ(read_track_record(kova), 0);
    EXPECT_EQ(track(), first);
    EXPECT_EQ(kova.archive.prefix, 0x1234);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(invalidations(), 0);
}

TEST_F(TrackStreamTest, PackedLengthAboveTheBufferIsReadPastAndDropped) {
    // 20,000 packed bytes: the sample, then junk the buffer cannot hold. The next record must
    // still be found behind them.
    Bytes packed = test::three_letters_and_zeros();
    packed.resize(20000, 0xFF);
    open(ArchiveFileBuilder().packed(packed).fill(0x44).data());
    ASSERT_EQ(read_track_record(kova), 0);
    EXPECT_EQ(position(), 5u + 20000u);
    EXPECT_EQ(track(), concat({{0x41, 0x42, 0x43}, Bytes(4605, 0)}));
    ASSERT_EQ(read_track_record(kova), 0);
    EXPECT_EQ(track(), Bytes(4608, 0x44));
}

TEST_F(TrackStreamTest, FileEndingBehindTheHeaderEndsWithEsc) {
    open(ArchiveFileBuilder().header(make_header(HeaderFields{})).data());
    test_platform.dos.seek(kova.archive.archive_fd, SeekOrigin::start, 796);
    answer_dialog(keys::esc);
    EXPECT_EQ(read_track_record(kova), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(invalidations(), 1);
}

// A field that meets the end of the file and is passed with Enter has no value: the record ends
// there and the track keeps its bytes, as for an unknown encoding.
TEST_F(TrackStreamTest, FieldsPassedAtTheEndOfTheFileKeepTheTrack) {
    struct Case {
        const char* what;
        Bytes file;
        int dialogs;  // one per field read at the end of the file
    } cases[] = {
        {"nothing at all: the prefix and the encoding", {}, 2},
        {"the encoding", {0x00, 0x00}, 1},
        {"the fill byte", {0x00, 0x00, 0x01}, 1},
        {"the packed length", {0x00, 0x00, 0x02}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs = 0;
        test_platform.disk.calls.clear();
        set_track(0x5A);
        open(c.file);
        for (int i = 0; i < c.dialogs; ++i) {
            answer_dialog(keys::enter);
        }
        EXPECT_EQ(read_track_record(kova), 0);
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(track(), Bytes(4608, 0x5A));
        test_platform.dos.close(kova.archive.archive_fd);
    }
}

TEST_F(TrackStreamTest, PartialReadIsMadeAgainFromWhereTheFileStands) {
    // A raw record cut after 1,000 bytes: the first read delivers them, Enter reads again and
    // gets nothing, Enter lets the record pass.
    Bytes record = raw_record(Bytes(4608, 0x66));
    record.resize(3 + 1000);
    open(record);
    answer_dialog(keys::enter);
    answer_dialog(keys::enter);
    EXPECT_EQ(read_track_record(kova), 0);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(invalidations(), 2);
    EXPECT_EQ(position(), 1003u);
}

TEST_F(TrackStreamTest, DosErrorAnsweredWithEnterReadsAgain) {
    open(ArchiveFileBuilder().fill(0x11).packed(test::three_letters_and_zeros()).data());
    ASSERT_EQ(read_track_record(kova), 0);
    // The packed bytes of the second record fail twice.
    test_platform.dos.fail_read_at(archive_path, 4 + 5 + 10, 2);
    answer_dialog(keys::enter);
    answer_dialog(keys::enter);
    EXPECT_EQ(read_track_record(kova), 0);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(invalidations(), 2);
    EXPECT_EQ(track(), concat({{0x41, 0x42, 0x43}, Bytes(4605, 0)}));
    EXPECT_EQ(position(), 4u + 65u);
}

TEST_F(TrackStreamTest, DosErrorAnsweredWithEscGivesUp) {
    open(fill_record(0x11));
    test_platform.dos.fail_read_at(archive_path, 0, 1);
    answer_dialog(keys::esc);
    EXPECT_EQ(read_track_record(kova), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(invalidations(), 1);
}

}  // namespace
}  // namespace kova
