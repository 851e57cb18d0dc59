#pragma once
// Preformatted blank diskette images: FAT12 with the standard layout of each format.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "format/media.h"
#include "platform/disk.h"

namespace kova {

// The boot sector of a freshly formatted diskette of `media_type` (1 to 7): jump, OEM name, the
// format's standard parameters (512 bytes per sector, 1 reserved sector, 2 FATs), volume serial
// `volume_serial`, label "NO NAME", file system "FAT12", signature 55h AAh. Nullopt for any
// other type.
std::optional<std::array<uint8_t, sector_bytes>> standard_boot_sector(MediaType media_type,
                                                                      uint32_t volume_serial = 0);

// The image of an empty, freshly formatted diskette of `media_type` (1 to 7): the standard boot
// sector, empty FATs, an empty root directory, the data area filled as formatting leaves it.
// Empty for any other type.
std::vector<uint8_t> blank_diskette_image(MediaType media_type, uint32_t volume_serial = 0);

}  // namespace kova
