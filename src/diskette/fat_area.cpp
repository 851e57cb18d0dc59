#include "diskette/fat_area.h"

#include "diskette/blank_format.h"
#include "platform/little_endian.h"

namespace kova {

std::optional<FatArea> fat_area(std::span<const uint8_t, sector_bytes> boot,
                                uint32_t medium_sectors) {
    const uint16_t bytes_per_sector = get_le16(boot, 0x0B);
    const uint8_t sectors_per_cluster = boot[0x0D];
    const uint16_t reserved_sectors = get_le16(boot, 0x0E);
    const uint8_t fat_count = boot[0x10];
    const uint16_t root_entries = get_le16(boot, 0x11);
    const uint16_t total_sectors = get_le16(boot, 0x13);
    const uint16_t sectors_per_fat = get_le16(boot, 0x16);
    if (bytes_per_sector != sector_bytes || sectors_per_cluster == 0 || reserved_sectors == 0 ||
        fat_count == 0 || root_entries == 0 || sectors_per_fat == 0) {
        return std::nullopt;
    }
    FatArea area{
        reserved_sectors,
        fat_count,
        sectors_per_fat,
        static_cast<uint16_t>((uint32_t{root_entries} * 32 + sector_bytes - 1) / sector_bytes),
        boot[0x15],
        total_sectors / sectors_per_cluster >= 4087};
    if (area.end() > medium_sectors) {
        return std::nullopt;
    }
    return area;
}

std::optional<FatArea> standard_fat_area(MediaType media_type) {
    const MediaGeometry* geometry = media_geometry(media_type);
    std::optional<std::array<uint8_t, sector_bytes>> boot = standard_boot_sector(media_type);
    if (geometry == nullptr || !boot) {
        return std::nullopt;
    }
    return fat_area(*boot, geometry->total_sectors());
}

}  // namespace kova
