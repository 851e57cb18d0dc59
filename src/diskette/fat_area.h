#pragma once
// Where a diskette's FAT file system keeps its FAT copies and root directory, read from the BIOS
// parameter block of its boot sector.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "diskette/media.h"
#include "platform/disk.h"

namespace kova {

struct FatArea {
    uint16_t first_fat;  // the reserved sectors in front of the first FAT
    uint8_t fat_count;
    uint16_t sectors_per_fat;
    uint16_t root_sectors;
    uint8_t media_descriptor;
    bool wide_entries;  // 16-bit FAT entries: the cluster estimate reaches 4,087

    // One past the last sector of the root directory.
    uint32_t end() const {
        return uint32_t{first_fat} + uint32_t{fat_count} * sectors_per_fat + root_sectors;
    }
};

// The area that `boot` describes, when it describes one that a FAT12 diskette of 512-byte
// sectors can have and that lies inside `medium_sectors`: no count of 0, nothing past the medium.
// Nullopt otherwise.
std::optional<FatArea> fat_area(std::span<const uint8_t, sector_bytes> boot,
                                uint32_t medium_sectors);

// The area of a freshly formatted diskette of `media_type`; nullopt for a type without one.
std::optional<FatArea> standard_fat_area(MediaType media_type);

}  // namespace kova
