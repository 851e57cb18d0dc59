#include "format/blank_format.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"

namespace kova {
namespace {

// What a format has beyond its media_table row.
struct FatLayout {
    MediaType type;
    uint8_t sectors_per_cluster;
    uint16_t root_entries;
    uint16_t sectors_per_fat;
};

constexpr std::array<FatLayout, 7> fat_layouts{{
    {1, 2, 112, 2},  // 360K
    {2, 1, 224, 7},  // 1.2M
    {3, 2, 112, 3},  // 720K
    {4, 1, 224, 9},  // 1.44M
    {5, 1, 64, 1},   // 160K
    {6, 1, 64, 2},   // 180K
    {7, 2, 112, 1},  // 320K
}};

constexpr uint8_t fat_count = 2;
constexpr uint16_t reserved_sectors = 1;
constexpr uint8_t format_fill = 0xF6;  // what formatting leaves in the data sectors

const FatLayout* fat_layout(MediaType media_type) {
    auto found = std::find_if(fat_layouts.begin(), fat_layouts.end(),
                              [media_type](const FatLayout& l) { return l.type == media_type; });
    return found == fat_layouts.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::array<uint8_t, sector_bytes>> standard_boot_sector(MediaType media_type,
                                                                      uint32_t volume_serial) {
    const MediaGeometry* geometry = media_geometry(media_type);
    const FatLayout* layout = fat_layout(media_type);
    if (geometry == nullptr || layout == nullptr) {
        return std::nullopt;
    }
    std::array<uint8_t, sector_bytes> boot{};
    std::span<uint8_t> bytes = boot;
    // A jump over the parameters to code that hands the start to the BIOS's no-boot routine
    // (INT 18h) and stops.
    const uint8_t jump[] = {0xEB, 0x3C, 0x90};
    const uint8_t code[] = {0xCD, 0x18, 0xEB, 0xFE};
    std::memcpy(boot.data(), jump, sizeof jump);
    std::memcpy(boot.data() + 0x03, "KOVA1.0 ", 8);
    put_le16(bytes, 0x0B, sector_bytes);
    boot[0x0D] = layout->sectors_per_cluster;
    put_le16(bytes, 0x0E, reserved_sectors);
    boot[0x10] = fat_count;
    put_le16(bytes, 0x11, layout->root_entries);
    put_le16(bytes, 0x13, static_cast<uint16_t>(geometry->total_sectors()));
    boot[0x15] = static_cast<uint8_t>(geometry->media_descriptor);
    put_le16(bytes, 0x16, layout->sectors_per_fat);
    put_le16(bytes, 0x18, geometry->sectors_per_track);
    put_le16(bytes, 0x1A, geometry->heads);
    // Hidden sectors (1Ch) and the large sector count (20h) stay 0; drive number 00h (24h).
    boot[0x26] = 0x29;  // the extended fields below are present
    put_le32(bytes, 0x27, volume_serial);
    std::memcpy(boot.data() + 0x2B, "NO NAME    ", 11);
    std::memcpy(boot.data() + 0x36, "FAT12   ", 8);
    std::memcpy(boot.data() + 0x3E, code, sizeof code);
    boot[0x1FE] = 0x55;
    boot[0x1FF] = 0xAA;
    return boot;
}

std::vector<uint8_t> blank_diskette_image(MediaType media_type, uint32_t volume_serial) {
    std::optional<std::array<uint8_t, sector_bytes>> boot =
        standard_boot_sector(media_type, volume_serial);
    if (!boot) {
        return {};
    }
    const MediaGeometry& geometry = *media_geometry(media_type);
    const FatLayout& layout = *fat_layout(media_type);
    std::size_t total = std::size_t{geometry.total_sectors()} * sector_bytes;
    std::size_t root_start = reserved_sectors + std::size_t{fat_count} * layout.sectors_per_fat;
    std::size_t data_start = root_start + layout.root_entries * 32 / sector_bytes;

    std::vector<uint8_t> image(total, 0x00);
    std::copy(boot->begin(), boot->end(), image.begin());
    for (std::size_t copy = 0; copy < fat_count; ++copy) {
        // Entries 0 and 1 of an empty FAT12: the media descriptor, then all ones.
        std::size_t start = (reserved_sectors + copy * layout.sectors_per_fat) * sector_bytes;
        image[start] = static_cast<uint8_t>(geometry.media_descriptor);
        image[start + 1] = 0xFF;
        image[start + 2] = 0xFF;
    }
    std::fill(image.begin() + data_start * sector_bytes, image.end(), format_fill);
    return image;
}

}  // namespace kova
