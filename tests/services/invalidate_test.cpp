#include "services/invalidate.h"

#include <gtest/gtest.h>

#include <numeric>

#include "platform/little_endian.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/ending_note.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "tests/fat/fat_tools.h"
#include "tests/services/diskette_fixture.h"

namespace kova {
namespace {

using test::DiskCallKind;
using test::FaultKind;

struct Write {
    uint16_t sector;
    std::vector<uint8_t> bytes;
    bool succeeded;
};

// The sector of zeros, and one that starts with `start`.
std::vector<uint8_t> sector_with(std::vector<uint8_t> start) {
    start.resize(sector_bytes, 0x00);
    return start;
}

class InvalidateTest : public DisketteTest {
  protected:
    std::vector<Write> writes() {
        std::vector<Write> result;
        for (const test::DiskCall& call : disk.calls) {
            if (call.kind == DiskCallKind::absolute_write) {
                result.push_back({call.sector, call.bytes, call.succeeded});
            }
        }
        return result;
    }

    // The requests made, in order: "19-32" for sectors 19 to 32 in one request, "18" for one
    // sector, each followed by "!" where it failed.
    std::string requests() {
        std::string text;
        for (const Write& write : writes()) {
            const std::size_t count = write.bytes.size() / sector_bytes;
            text += text.empty() ? "" : " ";
            text += std::to_string(write.sector);
            if (count > 1) {
                text += "-" + std::to_string(write.sector + count - 1);
            }
            text += write.succeeded ? "" : "!";
        }
        return text;
    }

    // A 1.44M diskette in A: whose boot sector, on the diskette and in boot_buffer, has been
    // changed by `change`.
    void identify_changed_144m(const std::function<void(std::span<uint8_t>)>& change) {
        insert_blank(0, 4);
        change(std::span<uint8_t>(*disk.image(0)).first(sector_bytes));
        take_boot_sector(0, 4);
    }

    bool zeros(std::size_t from_sector, std::size_t sectors) {
        return std::all_of(
            disk.image(0)->begin() + static_cast<long>(from_sector * 512),
            disk.image(0)->begin() + static_cast<long>((from_sector + sectors) * 512),
            [](uint8_t byte) { return byte == 0; });
    }
};

TEST_F(InvalidateTest, ClearsFatsAndRootDirectoryOf144MDiskette) {
    insert_blank(0, 4);
    take_boot_sector(0, 4);
    std::vector<uint8_t> before = *disk.image(0);

    invalidate_diskette(kova);

    EXPECT_EQ(requests(), "19-32 1 10 2-9 11-17 18");
    std::vector<Write> all = writes();
    EXPECT_EQ(all[0].bytes, std::vector<uint8_t>(14 * 512, 0x00));
    EXPECT_EQ(all[1].bytes, sector_with({0xF0, 0xFF, 0xFF}));
    EXPECT_EQ(all[2].bytes, sector_with({0xF0, 0xFF, 0xFF}));
    EXPECT_TRUE(zeros(2, 8) && zeros(11, 22));
    // Sector 0 and the data area from sector 33 on are as they were.
    const std::vector<uint8_t>& after = *disk.image(0);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 512, before.begin()));
    EXPECT_TRUE(std::equal(after.begin() + 33 * 512, after.end(), before.begin() + 33 * 512));
    EXPECT_EQ(kova.diskette.boot_buffer[0x15], 0xF0);
    EXPECT_EQ(kova.frame.ending.cause, EndingCause::none);
}

TEST_F(InvalidateTest, ClearsFatsAndRootDirectoryOf360KDiskette) {
    insert_blank(1, 1, drive_type_360k);
    take_boot_sector(1, 1);

    invalidate_diskette(kova);

    EXPECT_EQ(requests(), "5-8 9-11 1 3 2 4");
    EXPECT_EQ(writes()[2].bytes, sector_with({0xFD, 0xFF, 0xFF}));
    EXPECT_EQ(disk.calls.back().drive, 1);
}

// Found by fuzzing: a 1.44M diskette (F0h, 18 sectors: accepted) whose boot sector claims two
// FATs of FFFFh sectors. The second FAT start lies at 1 x FFFFh + 1, which wraps in 16 bits to
// sector 0, and the FAT start was written over the boot sector. A layout that does not fit the
// medium is not understood: the boot track is cleared, and no FAT start is written anywhere.
TEST_F(InvalidateTest, LayoutPastTheMediumClearsTheBootTrackAndNoFatStart) {
    identify_changed_144m([](std::span<uint8_t> boot) { put_le16(boot, 0x16, 0xFFFF); });

    invalidate_diskette(kova);

    EXPECT_EQ(requests(), "0-17 18-32");
    EXPECT_TRUE(zeros(0, 33));
}

// A root directory sector that cannot be cleared still lists its files: seen in the
// fault-injection runs, an image of one FAT and 16 root entries whose root directory sector
// refused every write kept all its files. The request falls back to one sector at a time, so
// that every other sector is still cleared, and the boot track goes as well: DOS then finds no
// file system at all.
TEST_F(InvalidateTest, AFailedRequestGoesSectorBySectorAndThenTheBootTrack) {
    insert_blank(0, 4);
    take_boot_sector(0, 4);
    disk.inject({FaultKind::sector_write, 0, 19, 0, 0, 0});  // the first root directory sector

    invalidate_diskette(kova);

    EXPECT_EQ(requests(),
              "19-32! 19! 20 21 22 23 24 25 26 27 28 29 30 31 32 1 10 2-9 11-17 18 0-17");
    EXPECT_TRUE(zeros(0, 18) && zeros(20, 13));
    EXPECT_EQ(kova.frame.ending.cause, EndingCause::none);
}

TEST_F(InvalidateTest, AnUnreadableSectorZeroClearsTheBootTrackFirst) {
    insert_blank(0, 4);
    take_boot_sector(0, 4);
    disk.inject({FaultKind::track_read, 0, 0, 0, 0, 0});

    invalidate_diskette(kova);

    EXPECT_EQ(requests(), "0-17 18-32");
    EXPECT_TRUE(zeros(0, 33));
}

TEST_F(InvalidateTest, EveryWriteIsOnTheMediumWhenItIsMade) {
    insert_blank(0, 4);
    take_boot_sector(0, 4);

    invalidate_diskette(kova);

    EXPECT_EQ(writes().size(), 6u);
    for (const test::DiskCall& call : disk.calls) {
        EXPECT_TRUE(call.kind != DiskCallKind::absolute_write || call.synced) << call.sector;
    }
}

// A drive that stopped taking writes after some tracks of the transfer leaves the diskette as it
// was: every sector is still tried, and the run notes that the diskette could not be made
// unusable, naming it and its archive file. One that took no track holds nothing of the image,
// and nothing is noted.
TEST_F(InvalidateTest, EveryWriteIsAttemptedWhenAllFailAndTheRunSaysSo) {
    insert_blank(0, 4);
    take_boot_sector(0, 4);
    kova.frame.archive_path = "PROJECT._03";
    kova.frame.target_drive_letter = 'A';
    kova.archive.data_header.set_disk_number(3);
    disk.inject({.kind = FaultKind::write_protect});
    invalidate_diskette(kova);
    EXPECT_EQ(kova.frame.ending.cause, EndingCause::none);
    disk.calls.clear();
    kova.diskette.tracks_written = 5;

    invalidate_diskette(kova);

    std::vector<Write> all = writes();
    // The 6 requests of the plan and the 29 sectors of its three runs one by one, then the
    // boot track and its 18 sectors.
    EXPECT_EQ(all.size(), 6u + 29u + 1u + 18u);
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const Write& w) { return w.succeeded; }));
    EXPECT_EQ(kova.frame.ending.cause, EndingCause::not_made_unusable);
    EXPECT_EQ(kova.frame.ending.name, "PROJECT._03");
    EXPECT_EQ(kova.frame.ending.drive_letter, 'A');
    EXPECT_EQ(kova.frame.ending.disk_number, 3);
}

TEST_F(InvalidateTest, TwoInvalidationsWriteTheSame) {
    insert_blank(0, 4);
    take_boot_sector(0, 4);
    invalidate_diskette(kova);
    std::vector<uint8_t> once = *disk.image(0);
    std::size_t first_calls = disk.calls.size();

    invalidate_diskette(kova);

    ASSERT_EQ(disk.calls.size(), 2 * first_calls);
    for (std::size_t i = 0; i < first_calls; ++i) {
        EXPECT_EQ(disk.calls[i].sector, disk.calls[first_calls + i].sector);
        EXPECT_EQ(disk.calls[i].bytes, disk.calls[first_calls + i].bytes);
    }
    EXPECT_EQ(*disk.image(0), once);
}

TEST_F(InvalidateTest, UnusableParametersOfAnUnknownFormatWriteNothing) {
    insert_blank(0, 4);
    take_boot_sector(0, 0);
    put_le16(kova.diskette.boot_buffer, 0x0B, 0);

    invalidate_diskette(kova);

    EXPECT_TRUE(writes().empty());
}

TEST_F(InvalidateTest, FilesCopiedOnByMcopyAreGoneAfterwards) {
    std::optional<std::string> mcopy = find_tool("mcopy");
    std::optional<std::string> mdir = find_tool("mdir");
    std::optional<std::string> fsck = find_tool("fsck.fat");
    if (!mcopy || !mdir || !fsck) {
        GTEST_SKIP() << "mtools or dosfstools is not installed";
    }
    test::TemporaryDirectory dir;
    std::filesystem::path image = dir.path() / "diskette.img";
    std::filesystem::path file = dir.path() / "readme.txt";
    write_file(image, blank_diskette_image(4));
    write_file(file, std::vector<uint8_t>(3000, 'x'));
    for (const char* name : {"::README.TXT", "::SETUP.EXE"}) {
        ToolRun copy = run_tool(*mcopy, {"-i", image.string(), file.string(), name});
        ASSERT_EQ(copy.status, 0) << copy.output;
    }
    ToolRun before = run_tool(*mdir, {"-i", image.string(), "::"});
    EXPECT_NE(before.output.find("README   TXT"), std::string::npos) << before.output;
    EXPECT_NE(before.output.find("SETUP    EXE"), std::string::npos) << before.output;

    ASSERT_TRUE(disk.insert(0, read_file(image)));
    take_boot_sector(0, 4);
    invalidate_diskette(kova);
    write_file(image, *disk.image(0));

    ToolRun after = run_tool(*mdir, {"-i", image.string(), "::"});
    EXPECT_EQ(after.status, 0) << after.output;
    EXPECT_EQ(after.output.find("README"), std::string::npos) << after.output;
    EXPECT_EQ(after.output.find("SETUP"), std::string::npos) << after.output;
    EXPECT_NE(after.output.find("No files"), std::string::npos) << after.output;
    ToolRun check = run_tool(*fsck, {"-n", image.string()});
    EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
}  // namespace kova
