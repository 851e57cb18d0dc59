#pragma once
// What makes a failed diskette unusable, and in what order: the writes that leave DOS and the
// FAT tools no file to list on it, worked out from the layouts that may be on it.
//
// The layout in sector 0 now is the one DOS reads: its root directory goes first and the start
// of an empty FAT into each of its FATs, so that nothing is listed from the first writes on;
// then the rest of its FATs and the areas of the blank's layout (the diskette as it was before
// the transfer, which holds it until cylinder 0 is written) or, where that is not understood,
// of the format's standard layout. A sector 0 that cannot be read, or whose layout looks like
// FAT but is not understood (FAT32, a count of 0, an area past the medium), has the boot track
// (head 0 of cylinder 0, boot sector included) cleared first: without it DOS reads nothing.
// Each sector is written once; sectors that follow each other on one track go in one request.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "format/fat_area.h"
#include "platform/disk.h"

namespace kova {

struct ClearingWrite {
    uint32_t first;  // logical sector of 512 bytes
    uint32_t count;  // sectors, all on one track
    // The start of an empty FAT (one sector), rather than zeros.
    bool fat_start = false;

    bool operator==(const ClearingWrite&) const = default;
};

struct ClearingPlan {
    std::vector<ClearingWrite> writes;
    // The layout whose FATs get their empty start: its media descriptor and entry width.
    FatArea fat_starts_of{};
    // Whether the writes take in the boot track.
    bool clears_boot_track = false;
};

// The medium of the identified format: its sectors per track and its sectors.
struct ClearedMedium {
    uint16_t sectors_per_track;
    uint32_t sectors;
};

// The plan for a diskette identified with the layout `blank`, whose sector 0 reads as `now`
// (nullopt when it cannot be read); `standard` is the standard area of the identified format.
// Nothing outside `medium` is written.
ClearingPlan plan_clearing(const BootLayout& blank, const std::optional<BootLayout>& now,
                           const std::optional<FatArea>& standard, ClearedMedium medium);

// Head 0 of cylinder 0, boot sector included: what goes when a write of a plan failed, as the
// one sure way left to keep DOS from reading the diskette.
std::vector<ClearingWrite> boot_track_writes(ClearedMedium medium);

// The first sector of an empty FAT of `area`: entries 0 and 1, the media descriptor and FFh
// FFh for 12-bit entries, with one FFh more for 16-bit ones; zeros after.
std::array<uint8_t, sector_bytes> fat_start_sector(const FatArea& area);

}  // namespace kova
