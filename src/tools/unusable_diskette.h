#pragma once
// Making a diskette that kovatool could not write unusable, by the rules kova keeps for a
// diskette that failed (clearing_plan.h, clearing.h): the FATs and root directories of the
// layout that was on it before and of the one on it now (the image's, once its first track is
// written), each run of sectors on a track in one request, sector by sector where that fails,
// the boot track where a layout is not understood or a write failed; every write put on the
// medium as it is made.

#include <array>
#include <cstdint>
#include <optional>

#include "format/clearing.h"
#include "format/media.h"
#include "platform/disk.h"
#include "platform/drive.h"

namespace kova::tool {

// Sector 0 of a diskette as it was read before anything was written; nullopt when it could not
// be read.
using BootSectorBefore = std::optional<std::array<uint8_t, sector_bytes>>;

// Reads sector 0 of the diskette in `drive`, from the medium.
BootSectorBefore read_boot_sector(Drive& drive);

// Clears the diskette in `drive`, a diskette of `media_type`, whose sector 0 was `before`.
ClearingOutcome make_unusable(Drive& drive, const BootSectorBefore& before, MediaType media_type);

}  // namespace kova::tool
