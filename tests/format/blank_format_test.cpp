#include "format/blank_format.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/little_endian.h"
#include "tests/fat/fat_tools.h"

namespace kova {
namespace {

struct StandardFormat {
    MediaType type;
    uint8_t sectors_per_cluster;
    uint16_t root_entries;
    uint16_t total_sectors;
    uint8_t media_descriptor;
    uint16_t sectors_per_fat;
    uint16_t sectors_per_track;
    uint16_t heads;
};

const StandardFormat standard_formats[] = {
    {1, 2, 112, 720, 0xFD, 2, 9, 2},  {2, 1, 224, 2400, 0xF9, 7, 15, 2},
    {3, 2, 112, 1440, 0xF9, 3, 9, 2}, {4, 1, 224, 2880, 0xF0, 9, 18, 2},
    {5, 1, 64, 320, 0xFE, 1, 8, 1},   {6, 1, 64, 360, 0xFC, 2, 9, 1},
    {7, 2, 112, 640, 0xFF, 1, 8, 2},
};

TEST(BlankFormatTest, EachFormatHasItsStandardBootSectorAndEmptyFats) {
    for (const StandardFormat& f : standard_formats) {
        SCOPED_TRACE(f.type);
        std::vector<uint8_t> image = blank_diskette_image(f.type, 0x12345678);
        ASSERT_EQ(image.size(), f.total_sectors * 512u);
        std::span<const uint8_t> boot(image.data(), 512);
        EXPECT_EQ(boot[0], 0xEB);
        EXPECT_EQ(boot[2], 0x90);
        EXPECT_EQ(get_le16(boot, 0x0B), 512);
        EXPECT_EQ(boot[0x0D], f.sectors_per_cluster);
        EXPECT_EQ(get_le16(boot, 0x0E), 1);
        EXPECT_EQ(boot[0x10], 2);
        EXPECT_EQ(get_le16(boot, 0x11), f.root_entries);
        EXPECT_EQ(get_le16(boot, 0x13), f.total_sectors);
        EXPECT_EQ(boot[0x15], f.media_descriptor);
        EXPECT_EQ(get_le16(boot, 0x16), f.sectors_per_fat);
        EXPECT_EQ(get_le16(boot, 0x18), f.sectors_per_track);
        EXPECT_EQ(get_le16(boot, 0x1A), f.heads);
        EXPECT_EQ(boot[0x26], 0x29);
        EXPECT_EQ(get_le32(boot, 0x27), 0x12345678u);
        EXPECT_EQ(std::string(boot.begin() + 0x2B, boot.begin() + 0x36), "NO NAME    ");
        EXPECT_EQ(std::string(boot.begin() + 0x36, boot.begin() + 0x3E), "FAT12   ");
        EXPECT_EQ(boot[0x1FE], 0x55);
        EXPECT_EQ(boot[0x1FF], 0xAA);

        std::size_t root_start = 1 + 2 * f.sectors_per_fat;
        std::size_t data_start = root_start + f.root_entries * 32 / 512;
        for (std::size_t copy = 0; copy < 2; ++copy) {
            auto fat = image.begin() + (1 + copy * f.sectors_per_fat) * 512;
            EXPECT_EQ(fat[0], f.media_descriptor);
            EXPECT_EQ(fat[1], 0xFF);
            EXPECT_EQ(fat[2], 0xFF);
            EXPECT_TRUE(std::all_of(fat + 3, fat + f.sectors_per_fat * 512,
                                    [](uint8_t b) { return b == 0; }));
        }
        EXPECT_TRUE(std::all_of(image.begin() + root_start * 512, image.begin() + data_start * 512,
                                [](uint8_t b) { return b == 0; }));
    }
}

TEST(BlankFormatTest, TypesWithoutAFormatGiveNothing) {
    for (MediaType type : {0, 8, 255}) {
        EXPECT_TRUE(blank_diskette_image(type).empty()) << type;
        EXPECT_FALSE(standard_boot_sector(type)) << type;
    }
}

TEST(BlankFormatTest, FsckAndMdirAcceptEveryBlank) {
    std::optional<std::string> fsck = find_tool("fsck.fat");
    std::optional<std::string> mdir = find_tool("mdir");
    if (!fsck || !mdir) {
        GTEST_SKIP() << "fsck.fat or mdir is not installed";
    }
    test::TemporaryDirectory dir;
    for (const StandardFormat& f : standard_formats) {
        SCOPED_TRACE(f.type);
        std::filesystem::path image = dir.path() / ("blank" + std::to_string(f.type) + ".img");
        write_file(image, blank_diskette_image(f.type));

        ToolRun check = run_tool(*fsck, {"-n", image.string()});
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_NE(check.output.find("0 files"), std::string::npos) << check.output;

        ToolRun listing = run_tool(*mdir, {"-i", image.string(), "::"});
        EXPECT_EQ(listing.status, 0) << listing.output;
        EXPECT_NE(listing.output.find("No files"), std::string::npos) << listing.output;
    }
}

}  // namespace
}  // namespace kova
