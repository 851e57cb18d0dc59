#include "diskette/invalidate.h"

#include <algorithm>

#include "diskette/blank_format.h"
#include "diskette/drive_access.h"
#include "platform/little_endian.h"

namespace kova {
namespace {

// The BIOS parameter block fields that say where the FATs and the root directory lie.
struct FatFields {
    uint16_t bytes_per_sector;
    uint8_t sectors_per_cluster;
    uint8_t fat_count;
    uint16_t root_entries;
    uint16_t total_sectors;
    uint8_t media_descriptor;
    uint16_t sectors_per_fat;
};

FatFields fat_fields(std::span<const uint8_t, sector_bytes> boot) {
    return {get_le16(boot, 0x0B), boot[0x0D], boot[0x10],          get_le16(boot, 0x11),
            get_le16(boot, 0x13), boot[0x15], get_le16(boot, 0x16)};
}

}  // namespace

void invalidate_diskette(Kova& kova) {
    DisketteState& state = kova.diskette;
    FatFields fields = fat_fields(state.boot_buffer);
    if (fields.bytes_per_sector != sector_bytes || fields.sectors_per_cluster == 0) {
        // Parameters like these mean nothing for a diskette of 512-byte sectors (and would
        // divide by zero); the image written over it has the standard layout of its format,
        // so that layout is what gets cleared.
        std::optional<std::array<uint8_t, sector_bytes>> standard =
            standard_boot_sector(state.inserted_media_type);
        if (!standard) {
            return;
        }
        fields = fat_fields(*standard);
    }
    // 16-bit arithmetic throughout, as the diskette's own numbers are.
    uint16_t root_sectors = static_cast<uint16_t>(fields.root_entries * 32) / sector_bytes;
    uint16_t fat_area = static_cast<uint16_t>(fields.fat_count * fields.sectors_per_fat);
    uint16_t last_sector = static_cast<uint16_t>(fat_area + root_sectors);
    uint16_t cluster_estimate = fields.total_sectors / fields.sectors_per_cluster;

    // Every write is attempted whatever became of the one before: the caller reports the
    // failure that led here, and each sector cleared helps.
    std::span<uint8_t, sector_bytes> scratch = state.scratch_sector;
    std::fill(scratch.begin(), scratch.end(), 0x00);
    for (uint32_t sector = 1; sector <= last_sector; ++sector) {
        write_sector(kova, static_cast<uint16_t>(sector), scratch);
    }
    // Entries 0 and 1 of an empty FAT: three bytes for 12-bit entries, four for 16-bit ones.
    scratch[0] = fields.media_descriptor;
    scratch[1] = 0xFF;
    scratch[2] = 0xFF;
    if (cluster_estimate >= 4087) {
        scratch[3] = 0xFF;
    }
    for (uint16_t copy = 0; copy < fields.fat_count; ++copy) {
        // A FAT size that wraps the sector number to 0 would put a FAT start over the boot
        // sector, which the invalidation never touches.
        auto fat_start = static_cast<uint16_t>(copy * fields.sectors_per_fat + 1);
        if (fat_start != 0) {
            write_sector(kova, fat_start, scratch);
        }
    }
}

}  // namespace kova
