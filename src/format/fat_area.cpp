#include "format/fat_area.h"

#include "format/blank_format.h"
#include "platform/little_endian.h"

namespace kova {
namespace {

bool power_of_two(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// The logical sector sizes that DOS and the FAT tools read a parameter block with; 0 leaves the
// format to the FAT ID byte in sector 1.
bool read_as_fat(uint16_t bytes_per_sector) {
    return bytes_per_sector == 0 ||
           (power_of_two(bytes_per_sector) && bytes_per_sector >= 32 && bytes_per_sector <= 8192);
}

}  // namespace

BootLayout boot_layout(std::span<const uint8_t, sector_bytes> boot, uint32_t medium_sectors) {
    const uint16_t bytes_per_sector = get_le16(boot, 0x0B);
    if (!read_as_fat(bytes_per_sector)) {
        return {LayoutKind::not_fat, {}};
    }
    const BootLayout not_understood{LayoutKind::not_understood, {}};
    const uint8_t sectors_per_cluster = boot[0x0D];
    const uint16_t reserved_sectors = get_le16(boot, 0x0E);
    const uint8_t fat_count = boot[0x10];
    const uint16_t root_entries = get_le16(boot, 0x11);
    const uint16_t small_total = get_le16(boot, 0x13);
    const uint32_t total_sectors = small_total != 0 ? small_total : get_le32(boot, 0x20);
    // A count of 0 sectors per FAT is FAT32's mark; its root directory lies in clusters.
    const uint16_t sectors_per_fat = get_le16(boot, 0x16);
    if (bytes_per_sector < sector_bytes || sectors_per_cluster == 0 || reserved_sectors == 0 ||
        fat_count == 0 || root_entries == 0 || sectors_per_fat == 0 || total_sectors == 0) {
        return not_understood;
    }
    // Every count is of logical sectors; the root directory takes whole ones.
    const uint32_t scale = bytes_per_sector / sector_bytes;
    const uint32_t root_logical =
        (uint32_t{root_entries} * 32 + bytes_per_sector - 1) / bytes_per_sector;
    FatArea area{uint32_t{reserved_sectors} * scale,
                 fat_count,
                 uint32_t{sectors_per_fat} * scale,
                 root_logical * scale,
                 boot[0x15],
                 total_sectors / sectors_per_cluster >= 4087};
    if (area.end() > medium_sectors) {
        return not_understood;
    }
    return {LayoutKind::understood, area};
}

std::optional<FatArea> standard_fat_area(MediaType media_type) {
    const MediaGeometry* geometry = media_geometry(media_type);
    std::optional<std::array<uint8_t, sector_bytes>> boot = standard_boot_sector(media_type);
    if (geometry == nullptr || !boot) {
        return std::nullopt;
    }
    const BootLayout layout = boot_layout(*boot, geometry->total_sectors());
    if (layout.kind != LayoutKind::understood) {
        return std::nullopt;
    }
    return layout.area;
}

}  // namespace kova
