#pragma once
// Where a diskette's FAT file system keeps its FAT copies and root directory, read from the BIOS
// parameter block of its boot sector, in the diskette's own sectors of 512 bytes whatever size
// of logical sector the file system counts in.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "format/media.h"
#include "platform/disk.h"

namespace kova {

struct FatArea {
    uint32_t first_fat;  // the reserved sectors in front of the first FAT
    uint8_t fat_count;
    uint32_t sectors_per_fat;
    uint32_t root_sectors;  // whole logical sectors, as the file system keeps them
    uint8_t media_descriptor;
    bool wide_entries;  // 16-bit FAT entries: the cluster estimate reaches 4,087

    uint32_t root_start() const { return first_fat + uint32_t{fat_count} * sectors_per_fat; }
    // One past the last sector of the root directory.
    uint32_t end() const { return root_start() + root_sectors; }
};

// What a boot sector says of the file system on a diskette.
enum class LayoutKind {
    // A FAT12 or FAT16 layout whose FATs and root directory are known and lie on the medium.
    understood,
    // Parameters that DOS or a FAT tool may read as a file system (a logical sector size that
    // they take, or none, for the diskettes known by the FAT ID byte), but not such a layout:
    // FAT32, a count of 0, an area past the medium, logical sectors under 512 bytes.
    not_understood,
    // Nothing that DOS or a FAT tool reads as a file system.
    not_fat,
};

struct BootLayout {
    LayoutKind kind;
    FatArea area;  // only when kind is understood
};

// What `boot` says of the file system on a medium of `medium_sectors` sectors.
BootLayout boot_layout(std::span<const uint8_t, sector_bytes> boot, uint32_t medium_sectors);

// The area of a freshly formatted diskette of `media_type`; nullopt for a type without one.
std::optional<FatArea> standard_fat_area(MediaType media_type);

}  // namespace kova
