#include "diskette/invalidate.h"

#include <algorithm>

#include "diskette/drive_access.h"
#include "diskette/fat_area.h"
#include "run/kova.h"

namespace kova {
namespace {

// The area a boot sector describes on the medium of the identified format, or that format's
// standard area when the boot sector describes none that fits.
std::optional<FatArea> area_or_standard(std::span<const uint8_t, sector_bytes> boot,
                                        const DisketteState& state) {
    const MediaGeometry* geometry = media_geometry(state.inserted_media_type);
    std::optional<FatArea> area =
        geometry != nullptr ? fat_area(boot, geometry->total_sectors()) : std::nullopt;
    return area ? area : standard_fat_area(state.inserted_media_type);
}

// Reads sector 0 as it is now into scratch_sector: as part of track 0, which does not count as
// the user changing the diskette. 0, or 1 when it cannot be read.
int read_sector_zero_again(Kova& kova) {
    DisketteState& state = kova.diskette;
    TrackRequest first_sector{
        state.target_drive_index, 0, 0, 1, 1, FarAddress{0, scratch_sector_segment}};
    return read_track(kova, first_sector);
}

// Zeros over head 0 of the first track (the boot sector and the start of the FATs), sector by
// sector: a diskette without them is one that DOS cannot read at all.
void clear_boot_track(Kova& kova, std::span<const uint8_t, sector_bytes> zeros) {
    const MediaGeometry* geometry = media_geometry(kova.diskette.inserted_media_type);
    for (uint16_t sector = 0; geometry != nullptr && sector < geometry->sectors_per_track;
         ++sector) {
        write_sector(kova, sector, zeros);
    }
}

}  // namespace

void invalidate_diskette(Kova& kova) {
    DisketteState& state = kova.diskette;
    ++state.invalidations;
    // Once cylinder 0 has been written the file system on the diskette is the image's, not the
    // blank's; both are cleared.
    const std::optional<FatArea> blank = area_or_standard(state.boot_buffer, state);
    const bool read_again = read_sector_zero_again(kova) == 0;
    const std::optional<FatArea> now = read_again ? area_or_standard(state.scratch_sector, state)
                                                  : standard_fat_area(state.inserted_media_type);
    // On when the diskette may still hold a layout that has not been cleared.
    bool left_behind = !read_again;

    // Every write is attempted whatever became of the one before: the caller reports the
    // failure that led here, and each sector cleared helps. The FATs and root directories of
    // both file systems are cleared, each sector once, in order.
    std::span<uint8_t, sector_bytes> scratch = state.scratch_sector;
    std::fill(scratch.begin(), scratch.end(), 0x00);
    const uint32_t first =
        std::min(blank ? blank->first_fat : UINT16_MAX, now ? now->first_fat : UINT16_MAX);
    const uint32_t end = std::max(blank ? blank->end() : 0, now ? now->end() : 0);
    auto inside = [](const std::optional<FatArea>& area, uint32_t sector) {
        return area && sector >= area->first_fat && sector < area->end();
    };
    for (uint32_t sector = first; sector < end; ++sector) {
        if (inside(blank, sector) || inside(now, sector)) {
            left_behind |= write_sector(kova, static_cast<uint16_t>(sector), scratch) != 0;
        }
    }
    // A root directory sector that could not be cleared still lists its files, and a layout
    // that could not be read may not have been cleared at all: then the boot sector goes too,
    // as the one sure way to leave nothing that DOS can read.
    if (left_behind) {
        clear_boot_track(kova, scratch);
        return;
    }
    if (!now) {
        return;
    }
    // Entries 0 and 1 of an empty FAT, in the FATs of the file system that is now on the
    // diskette only: written where another layout keeps its root directory, they would show as
    // an entry there. Three bytes for 12-bit entries, four for 16-bit ones.
    scratch[0] = now->media_descriptor;
    scratch[1] = 0xFF;
    scratch[2] = 0xFF;
    if (now->wide_entries) {
        scratch[3] = 0xFF;
    }
    for (uint32_t copy = 0; copy < now->fat_count; ++copy) {
        write_sector(kova, static_cast<uint16_t>(now->first_fat + copy * now->sectors_per_fat),
                     scratch);
    }
}

}  // namespace kova
