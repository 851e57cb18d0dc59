#include "format/clearing_plan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "format/blank_format.h"
#include "platform/little_endian.h"

namespace kova {
namespace {

using Boot = std::array<uint8_t, sector_bytes>;

// The plan's writes as text, in order: "19-32" for zeros over sectors 19 to 32 in one request,
// "18" for one sector of zeros, "1F" for the start of an empty FAT in sector 1.
std::string requests(const ClearingPlan& plan) {
    std::string text;
    for (const ClearingWrite& write : plan.writes) {
        text += text.empty() ? "" : " ";
        text += std::to_string(write.first);
        if (write.count > 1) {
            text += "-" + std::to_string(write.first + write.count - 1);
        }
        text += write.fat_start ? "F" : "";
    }
    return text;
}

// The standard boot sector of `media_type` with `change` made to it.
Boot boot_of(MediaType media_type, const std::function<void(std::span<uint8_t>)>& change = {}) {
    Boot boot = *standard_boot_sector(media_type);
    if (change) {
        change(boot);
    }
    return boot;
}

ClearedMedium medium_of(MediaType media_type) {
    const MediaGeometry& geometry = *media_geometry(media_type);
    return {geometry.sectors_per_track, geometry.total_sectors()};
}

// The plan for a diskette of `media_type` identified with `blank` whose sector 0 now holds
// `now` (nullopt: it cannot be read).
ClearingPlan plan_for(MediaType media_type, const Boot& blank, const std::optional<Boot>& now) {
    const ClearedMedium medium = medium_of(media_type);
    std::optional<BootLayout> now_layout;
    if (now) {
        now_layout = boot_layout(*now, medium.sectors);
    }
    return plan_clearing(boot_layout(blank, medium.sectors), now_layout,
                         standard_fat_area(media_type), medium);
}

auto reserved = [](uint16_t sectors) {
    return [sectors](std::span<uint8_t> boot) { put_le16(boot, 0x0E, sectors); };
};
auto one_fat_16_entries = [](std::span<uint8_t> boot) {
    boot[0x10] = 1;
    put_le16(boot, 0x11, 16);
};

// The root directory goes first, so that nothing is listed from the first request on, then the
// FAT starts, then the rest of the FATs in runs that each stay on one track. 1.44M: FATs 1-9 and
// 10-18, root directory 19-32, 18 sectors a track; 360K: FATs 1-2 and 3-4, root 5-11, 9 a track.
TEST(ClearingPlanTest, RootDirectoryFirstThenFatStartsThenTheRestByTrack) {
    EXPECT_EQ(requests(plan_for(4, boot_of(4), boot_of(4))), "19-32 1F 10F 2-9 11-17 18");
    EXPECT_EQ(requests(plan_for(1, boot_of(1), boot_of(1))), "5-8 9-11 1F 3F 2 4");
    const ClearingPlan plan = plan_for(4, boot_of(4), boot_of(4));
    EXPECT_FALSE(plan.clears_boot_track);
    EXPECT_EQ(plan.fat_starts_of.media_descriptor, 0xF0);
}

TEST(ClearingPlanTest, FatStartsFollowTheCountAndTheWidthOfTheEntries) {
    // Three FATs of 2 sectors on a 360K diskette: the starts at 1, 3 and 5, the root at 7-13.
    const Boot three_fats = boot_of(1, [](std::span<uint8_t> boot) { boot[0x10] = 3; });
    EXPECT_EQ(requests(plan_for(1, three_fats, three_fats)), "7-8 9-13 1F 3F 5F 2 4 6");

    struct Case {
        uint16_t total_sectors;
        uint8_t sectors_per_cluster;
        std::vector<uint8_t> start;
    };
    const Case cases[] = {
        {16348, 4, {0xF0, 0xFF, 0xFF, 0xFF}},  // 4,087 clusters: 16-bit entries
        {16344, 4, {0xF0, 0xFF, 0xFF}},        // 4,086 clusters: 12-bit entries
    };
    for (const Case& c : cases) {
        const Boot boot = boot_of(4, [&](std::span<uint8_t> b) {
            put_le16(b, 0x13, c.total_sectors);
            b[0x0D] = c.sectors_per_cluster;
        });
        const BootLayout layout = boot_layout(boot, 2880);
        ASSERT_EQ(layout.kind, LayoutKind::understood);
        std::vector<uint8_t> expected = c.start;
        expected.resize(sector_bytes, 0x00);
        const Boot sector = fat_start_sector(layout.area);
        EXPECT_EQ(std::vector<uint8_t>(sector.begin(), sector.end()), expected) << c.total_sectors;
    }
}

// A root directory of 100 entries takes 3,200 bytes: six sectors and a quarter, and DOS looks
// for entries 96 to 99 in the seventh. Cleared to six whole sectors only, those four entries
// stayed listed.
TEST(ClearingPlanTest, RootDirectoryIsClearedUpToItsLastPartSector) {
    const Boot boot = boot_of(4, [](std::span<uint8_t> b) { put_le16(b, 0x11, 100); });
    EXPECT_EQ(requests(plan_for(4, boot, boot)), "19-25 1F 10F 2-9 11-17 18");
}

// Logical sectors of 1,024, 2,048 and 4,096 bytes, as mkfs.fat -S makes them with 16 Kbytes
// reserved: every count is of logical sectors, the diskette's sectors are 512 bytes. Read as
// 512-byte sectors the FATs and root directory were sought in the reserved sectors, and the
// files stayed listed.
TEST(ClearingPlanTest, LargerLogicalSectorsAreCountedInTheDiskettesOwn) {
    struct Case {
        uint16_t bytes_per_sector;
        uint16_t reserved;
        uint16_t sectors_per_fat;
        uint16_t root_entries;
        const char* expected;
    };
    const Case cases[] = {
        // FATs 32-37 and 38-43, root 44-51 (128 entries, four sectors of 1,024); the rest of
        // the FATs comes with the area of the blank, a standard one (1-32).
        {1024, 16, 3, 128, "44-51 32F 38F 1-17 18-31 33-35 36-37 39-43"},
        // FATs 32-35 and 36-39, root 40-47 (two sectors of 2,048).
        {2048, 8, 1, 128, "40-47 32F 36F 1-17 18-31 33-35 37-39"},
        // One FAT 32-39, root 40-47 (one sector of 4,096).
        {4096, 4, 1, 128, "40-47 32F 1-17 18-31 33-35 36-39"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes_per_sector);
        const Boot boot = boot_of(4, [&](std::span<uint8_t> b) {
            put_le16(b, 0x0B, c.bytes_per_sector);
            put_le16(b, 0x0E, c.reserved);
            put_le16(b, 0x16, c.sectors_per_fat);
            put_le16(b, 0x11, c.root_entries);
            b[0x10] = c.bytes_per_sector == 4096 ? 1 : 2;
            put_le16(b, 0x13, static_cast<uint16_t>(2880 / (c.bytes_per_sector / 512)));
        });
        EXPECT_EQ(requests(plan_for(4, boot_of(4), boot)), c.expected);
    }
}

// The transfer writes the image's boot sector over the blank's. Seen with blanks and images
// made with other options than ours: the invalidation cleared the blank's layout only, and DOS
// still listed the image's files; a FAT start landed in the image's root directory as a junk
// entry. The FAT starts go to the layout now on the diskette only.
TEST(ClearingPlanTest, ClearsTheLayoutsOfTheBlankAndOfTheImageWrittenOverIt) {
    struct Case {
        const char* layouts;
        Boot blank;
        Boot now;
        const char* expected;
    };
    const Case cases[] = {
        // FAT 1-9, root 10: inside the standard area; the FAT start only at sector 1.
        {"standard blank, image of 1 FAT, 16 entries", boot_of(4), boot_of(4, one_fat_16_entries),
         "10 1F 2-9 11-17 18-32"},
        // The image's FATs at 32-40 and 41-49, its root directory at 50-63.
        {"standard blank, image with 32 reserved", boot_of(4), boot_of(4, reserved(32)),
         "50-53 54-63 32F 41F 1-17 18-31 33-35 36-40 42-49"},
        {"blank with 32 reserved, standard image", boot_of(4, reserved(32)), boot_of(4),
         "19-32 1F 10F 2-9 11-17 18 33-35 36-53 54-63"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layouts);
        EXPECT_EQ(requests(plan_for(4, c.blank, c.now)), c.expected);
    }
}

// A sector 0 whose layout looks like FAT but is not understood, or that cannot be read, leaves
// the FATs and the root directory unknown: the boot track goes first, then the standard area and
// the blank's. Seen: a FAT32 image (0 sectors per FAT, the root directory in clusters) whose
// root cluster stayed readable to fsck.fat.
TEST(ClearingPlanTest, ALayoutNotUnderstoodOrUnreadableClearsTheBootTrackFirst) {
    const Boot fat32 = boot_of(4, [](std::span<uint8_t> b) {
        put_le16(b, 0x0E, 32);
        put_le16(b, 0x11, 0);
        put_le16(b, 0x16, 0);
        put_le32(b, 0x24, 22);
    });
    const Boot no_fats = boot_of(4, [](std::span<uint8_t> b) { b[0x10] = 0; });
    const Boot past_the_medium =
        boot_of(4, [](std::span<uint8_t> b) { put_le16(b, 0x16, 0xFFFF); });
    const Boot small_sectors = boot_of(4, [](std::span<uint8_t> b) { put_le16(b, 0x0B, 256); });
    const Boot by_fat_id = boot_of(4, [](std::span<uint8_t> b) { put_le16(b, 0x0B, 0); });
    const Boot no_cluster = boot_of(4, [](std::span<uint8_t> b) { b[0x0D] = 0; });
    const std::string boot_track_then_standard = "0-17 18-32";
    for (const auto& [what, now] : {std::pair{"FAT32", std::optional<Boot>(fat32)},
                                    {"no FATs", no_fats},
                                    {"a FAT past the medium", past_the_medium},
                                    {"sectors of 256 bytes", small_sectors},
                                    {"no bytes per sector", by_fat_id},
                                    {"no sectors per cluster", no_cluster},
                                    {"unreadable", std::nullopt}}) {
        SCOPED_TRACE(what);
        const ClearingPlan plan = plan_for(4, boot_of(4), now);
        EXPECT_EQ(requests(plan), boot_track_then_standard);
        EXPECT_TRUE(plan.clears_boot_track);
    }
    // The blank's own area, when it is not the standard one, is cleared besides.
    EXPECT_EQ(requests(plan_for(4, boot_of(4, reserved(32)), fat32)), "0-17 18-35 36-53 54-63");
}

// Sector 0 holds nothing that DOS reads as a file system (an image of another system, or
// zeros): there is no layout to clear or to give FAT starts, and the boot sector stays. The
// standard area and the blank's go all the same.
TEST(ClearingPlanTest, ASectorZeroThatIsNoFatLeavesTheBootSector) {
    const Boot garbage = boot_of(4, [](std::span<uint8_t> b) { put_le16(b, 0x0B, 768); });
    const ClearingPlan plan = plan_for(4, boot_of(4, reserved(32)), garbage);
    EXPECT_EQ(requests(plan), "1-17 18-35 36-53 54-63");
    EXPECT_FALSE(plan.clears_boot_track);
}

// A blank not understood (a count of 0 seen on blanks in the field) stands for the standard
// layout of its format; nothing lies outside the medium.
TEST(ClearingPlanTest, ABlankNotUnderstoodStandsForTheStandardLayout) {
    const Boot no_root = boot_of(4, [](std::span<uint8_t> b) { put_le16(b, 0x11, 0); });
    EXPECT_EQ(requests(plan_for(4, no_root, boot_of(4))), "19-32 1F 10F 2-9 11-17 18");
    // The standard 160K layout: FATs 1 and 2, root 3-6, 8 sectors a track.
    EXPECT_EQ(requests(plan_for(5, boot_of(5), boot_of(5))), "3-6 1F 2F");
}

TEST(ClearingPlanTest, TheBootTrackIsHeadZeroOfCylinderZero) {
    EXPECT_EQ(boot_track_writes(medium_of(4)), (std::vector<ClearingWrite>{{0, 18}}));
    EXPECT_EQ(boot_track_writes(medium_of(7)), (std::vector<ClearingWrite>{{0, 8}}));
}

}  // namespace
}  // namespace kova
