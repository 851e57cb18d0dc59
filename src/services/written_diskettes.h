#pragma once
// The diskettes this run wrote and verified, known again by what is on them: a diskette left in
// the drive (an image file, a loop device, a diskette the user forgot to change) is one of them
// when its boot sector and its first track are those of one, whatever the drive.

#include <array>
#include <cstdint>

#include "platform/disk.h"

namespace kova {

struct Kova;

// Notes the diskette in the target drive as written and verified: `boot_sector` and
// `first_track_sum` are what its first track read back as.
void note_written_diskette(Kova& kova, const std::array<uint8_t, sector_bytes>& boot_sector,
                           uint32_t first_track_sum);

// Whether the diskette whose boot sector identify_diskette read into boot_buffer is one that the
// run wrote: the rest of its first track is read (with single sector reads, which do not count as
// a diskette change) only when the boot sector is that of one. A track that cannot be read is
// none of them.
bool written_in_this_run(Kova& kova);

}  // namespace kova
