#include "diskette/invalidate.h"

#include <gtest/gtest.h>

#include <numeric>

#include "diskette_fixture.h"
#include "fat_tools.h"
#include "platform/little_endian.h"
#include "run/kova.h"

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

    std::vector<uint16_t> sectors_written() {
        std::vector<uint16_t> sectors;
        for (const Write& write : writes()) {
            sectors.push_back(write.sector);
        }
        return sectors;
    }

    // The sectors 1 to `last` and then the FAT starts.
    static std::vector<uint16_t> cleared_then(uint16_t last, std::vector<uint16_t> fat_starts) {
        std::vector<uint16_t> sectors;
        for (uint16_t sector = 1; sector <= last; ++sector) {
            sectors.push_back(sector);
        }
        sectors.insert(sectors.end(), fat_starts.begin(), fat_starts.end());
        return sectors;
    }

    // A 1.44M diskette in A: whose boot sector, on the diskette and in boot_buffer, has been
    // changed by `change`.
    void identify_changed_144m(const std::function<void(std::span<uint8_t>)>& change) {
        insert_blank(0, 4);
        change(std::span<uint8_t>(*disk.image(0)).first(sector_bytes));
        take_boot_sector(0, 4);
    }

    // A 1.44M diskette in A: whose boot sector has these fields changed, invalidated.
    void invalidate_with(uint16_t bytes_per_sector, uint8_t sectors_per_cluster,
                         uint16_t total_sectors) {
        identify_changed_144m([&](std::span<uint8_t> boot) {
            put_le16(boot, 0x0B, bytes_per_sector);
            boot[0x0D] = sectors_per_cluster;
            put_le16(boot, 0x13, total_sectors);
        });
        invalidate_diskette(kova);
    }

    // Writes `boot` over sector 0 of the diskette in A:, as a transfer does with an image's.
    void write_boot_sector(const std::array<uint8_t, sector_bytes>& boot) {
        std::copy(boot.begin(), boot.end(), disk.image(0)->begin());
    }

    // The standard 1.44M boot sector with `change` made to it.
    static std::array<uint8_t, sector_bytes> boot_144m(
        const std::function<void(std::span<uint8_t>)>& change) {
        std::array<uint8_t, sector_bytes> boot = *standard_boot_sector(4);
        change(boot);
        return boot;
    }
};

TEST_F(InvalidateTest, ClearsFatsAndRootDirectoryOf144MDiskette) {
    insert_blank(0, 4);
    take_boot_sector(0, 4);
    std::vector<uint8_t> before = *disk.image(0);

    invalidate_diskette(kova);

    EXPECT_EQ(sectors_written(), cleared_then(32, {1, 10}));
    std::vector<Write> all = writes();
    for (std::size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(all[i].bytes, sector_with({})) << all[i].sector;
    }
    EXPECT_EQ(all[32].bytes, sector_with({0xF0, 0xFF, 0xFF}));
    EXPECT_EQ(all[33].bytes, sector_with({0xF0, 0xFF, 0xFF}));
    // Sector 0 and the data area from sector 33 on are as they were.
    const std::vector<uint8_t>& after = *disk.image(0);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 512, before.begin()));
    EXPECT_TRUE(std::equal(after.begin() + 33 * 512, after.end(), before.begin() + 33 * 512));
    EXPECT_EQ(kova.diskette.boot_buffer[0x15], 0xF0);
}

TEST_F(InvalidateTest, ClearsFatsAndRootDirectoryOf360KDiskette) {
    insert_blank(1, 1, drive_type_360k);
    take_boot_sector(1, 1);

    invalidate_diskette(kova);

    EXPECT_EQ(sectors_written(), cleared_then(11, {1, 3}));
    EXPECT_EQ(writes().back().bytes, sector_with({0xFD, 0xFF, 0xFF}));
    EXPECT_EQ(disk.calls.back().drive, 1);
}

TEST_F(InvalidateTest, FatWidthFollowsTheClusterEstimate) {
    struct Case {
        uint16_t total_sectors;
        std::vector<uint8_t> fat_start;
    };
    const Case cases[] = {
        {16348, {0xF0, 0xFF, 0xFF, 0xFF}},  // 4,087 clusters: 16-bit entries
        {16344, {0xF0, 0xFF, 0xFF}},        // 4,086 clusters: 12-bit entries
    };
    for (const Case& c : cases) {
        disk.calls.clear();
        invalidate_with(512, 4, c.total_sectors);
        EXPECT_EQ(writes().back().bytes, sector_with(c.fat_start)) << c.total_sectors;
    }
}

// A root directory of 100 entries takes 3,200 bytes: six sectors and a quarter, and DOS looks
// for entries 96 to 99 in the seventh. Cleared to six whole sectors only, those four entries
// stayed listed.
TEST_F(InvalidateTest, RootDirectoryIsClearedUpToItsLastPartSector) {
    identify_changed_144m([](std::span<uint8_t> boot) { put_le16(boot, 0x11, 100); });

    invalidate_diskette(kova);

    EXPECT_EQ(sectors_written(), cleared_then(18 + 7, {1, 10}));
}

TEST_F(InvalidateTest, EveryFatCopyGetsItsStart) {
    insert_blank(0, 1, drive_type_360k);
    (*disk.image(0))[0x10] = 3;
    take_boot_sector(0, 1);

    invalidate_diskette(kova);

    EXPECT_EQ(sectors_written(), cleared_then(6 + 7, {1, 3, 5}));
}

// Found by fuzzing: a 1.44M diskette (F0h, 18 sectors: accepted) whose boot sector claims two
// FATs of FFFFh sectors. The second FAT start lies at 1 x FFFFh + 1, which wraps in 16 bits to
// sector 0, and the FAT start was written over the boot sector. A layout that does not fit the
// medium stands for the standard one, and the boot sector is never written.
TEST_F(InvalidateTest, LayoutPastTheMediumClearsTheStandardLayout) {
    identify_changed_144m([](std::span<uint8_t> boot) { put_le16(boot, 0x16, 0xFFFF); });
    const std::vector<uint8_t> boot(disk.image(0)->begin(), disk.image(0)->begin() + sector_bytes);

    invalidate_diskette(kova);

    EXPECT_EQ(sectors_written(), cleared_then(32, {1, 10}));
    EXPECT_TRUE(std::equal(boot.begin(), boot.end(), disk.image(0)->begin()));
}

// The transfer writes the image's boot sector over the blank's. Seen with blanks and images
// made with other options than ours: the invalidation cleared the blank's layout only, and DOS
// still listed the image's files; a FAT start landed in the image's root directory as a junk
// entry.
TEST_F(InvalidateTest, ClearsTheLayoutsOfTheBlankAndOfTheImageWrittenOverIt) {
    struct Case {
        const char* layouts;
        std::function<void(std::span<uint8_t>)> blank;
        std::function<void(std::span<uint8_t>)> image;
        std::vector<uint16_t> sectors;
    };
    auto standard = [](std::span<uint8_t>) {};
    auto one_fat_16_entries = [](std::span<uint8_t> boot) {
        boot[0x10] = 1;
        put_le16(boot, 0x11, 16);
    };
    auto reserved_32 = [](std::span<uint8_t> boot) { put_le16(boot, 0x0E, 32); };
    auto no_fats = [](std::span<uint8_t> boot) { boot[0x10] = 0; };
    auto no_root = [](std::span<uint8_t> boot) { put_le16(boot, 0x11, 0); };
    auto no_fat_sectors = [](std::span<uint8_t> boot) { put_le16(boot, 0x16, 0); };
    const Case cases[] = {
        // FAT 1-9, root 10: inside the standard area; the FAT start only at sector 1, not at 10.
        {"standard blank, image of 1 FAT, 16 entries", standard, one_fat_16_entries,
         cleared_then(32, {1})},
        // The image's FATs at 32-40 and 41-49, its root directory at 50-63.
        {"standard blank, image with 32 reserved", standard, reserved_32,
         cleared_then(63, {32, 41})},
        {"blank with 32 reserved, standard image", reserved_32, standard,
         cleared_then(63, {1, 10})},
        {"blank of 1 FAT, 16 entries, standard image", one_fat_16_entries, standard,
         cleared_then(32, {1, 10})},
        // Counts of 0 stand for the standard layout.
        {"blank without FATs", no_fats, standard, cleared_then(32, {1, 10})},
        {"blank without root", no_root, standard, cleared_then(32, {1, 10})},
        {"blank without FAT sectors, image with 32 reserved", no_fat_sectors, reserved_32,
         cleared_then(63, {32, 41})},
        {"image without FATs", reserved_32, no_fats, cleared_then(63, {1, 10})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layouts);
        disk.calls.clear();
        identify_changed_144m(c.blank);
        write_boot_sector(boot_144m(c.image));

        invalidate_diskette(kova);

        EXPECT_EQ(sectors_written(), c.sectors);
    }
}

TEST_F(InvalidateTest, UnknownSectorZeroClearsTheStandardLayoutToo) {
    const std::array<uint8_t, sector_bytes> zeros{};
    identify_changed_144m([](std::span<uint8_t> boot) { put_le16(boot, 0x0E, 32); });
    write_boot_sector(zeros);
    invalidate_diskette(kova);
    EXPECT_EQ(sectors_written(), cleared_then(63, {1, 10}));
}

// The layout on the diskette cannot be known, and a root directory sector that cannot be
// cleared still lists its files: seen in the fault-injection runs, an image of one FAT and 16
// root entries whose root directory sector refused every write kept all its files. The boot
// track goes as well, and DOS then finds no file system at all.
TEST_F(InvalidateTest, SectorZeroUnreadableOrAWriteFailedClearsTheBootTrack) {
    std::vector<uint16_t> boot_track(18);
    std::iota(boot_track.begin(), boot_track.end(), 0);
    std::vector<uint16_t> expected = cleared_then(32, {});
    expected.insert(expected.end(), boot_track.begin(), boot_track.end());

    insert_blank(0, 4);
    take_boot_sector(0, 4);
    disk.inject({FaultKind::track_read, 0, 0, 0, 0, 0});
    invalidate_diskette(kova);
    EXPECT_EQ(sectors_written(), expected);
    EXPECT_TRUE(std::all_of(disk.image(0)->begin(), disk.image(0)->begin() + 9216,
                            [](uint8_t byte) { return byte == 0; }));

    disk.calls.clear();
    insert_blank(0, 4);
    take_boot_sector(0, 4);
    disk.inject({FaultKind::sector_write, 0, 19, 0, 0, 0});  // the first root directory sector
    invalidate_diskette(kova);
    EXPECT_EQ(sectors_written(), expected);
    EXPECT_TRUE(std::all_of(disk.image(0)->begin(), disk.image(0)->begin() + 9216,
                            [](uint8_t byte) { return byte == 0; }));
}

TEST_F(InvalidateTest, EveryWriteIsOnTheMediumWhenItIsMade) {
    insert_blank(0, 4);
    take_boot_sector(0, 4);

    invalidate_diskette(kova);

    std::vector<Write> all = writes();
    ASSERT_EQ(all.size(), 34u);
    for (const test::DiskCall& call : disk.calls) {
        EXPECT_TRUE(call.kind != DiskCallKind::absolute_write || call.synced) << call.sector;
    }
}

TEST_F(InvalidateTest, EveryWriteIsAttemptedWhenAllFail) {
    insert_blank(0, 4);
    take_boot_sector(0, 4);
    disk.inject({.kind = FaultKind::no_diskette});

    invalidate_diskette(kova);

    std::vector<Write> all = writes();
    EXPECT_EQ(all.size(), 32u + 18u);  // the FATs and the root directory, then the boot track
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const Write& w) { return w.succeeded; }));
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

// A diskette is accepted by its media descriptor and sectors per track alone, so its other
// parameters can be anything: 0 bytes per sector or sectors per cluster would divide by zero,
// and another sector size would clear sectors that are not the FATs of the image written over
// it. The standard layout of the identified format is cleared instead.
TEST_F(InvalidateTest, UnusableParametersClearTheStandardLayoutOfTheFormat) {
    struct Case {
        uint16_t bytes_per_sector;
        uint8_t sectors_per_cluster;
    };
    const Case cases[] = {{0, 1}, {512, 0}, {0, 0}, {1024, 1}, {256, 1}, {128, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes_per_sector << " " << int{c.sectors_per_cluster});
        disk.calls.clear();
        invalidate_with(c.bytes_per_sector, c.sectors_per_cluster, 2880);
        EXPECT_EQ(sectors_written(), cleared_then(32, {1, 10}));
        EXPECT_EQ(writes().back().bytes, sector_with({0xF0, 0xFF, 0xFF}));
    }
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
