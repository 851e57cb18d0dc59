#pragma once
// Whether a diskette holds files that DOS would list, so that nothing is written over a
// diskette that holds some unless the user says so.

#include <cstdint>
#include <functional>
#include <span>

namespace kova {

enum class HeldFiles {
    none,       // no FAT file system (fat_area.h), or one whose root directory lists nothing
    some,       // its root directory has an entry in use
    not_known,  // sector 0 or the root directory cannot be read, or the layout looks like FAT
                // but is not understood (FAT32, a count of 0, an area past the medium)
};

// Reads whole sectors of 512 bytes from logical sector `first` on; false when it cannot.
using SectorReader = std::function<bool(uint32_t first, std::span<uint8_t> buffer)>;

// What the diskette of `medium_sectors` sectors that `read` reads holds.
HeldFiles files_held(const SectorReader& read, uint32_t medium_sectors);

}  // namespace kova
