#include "diskette/invalidate.h"

#include <algorithm>
#include <array>
#include <vector>

#include "diskette/clearing_plan.h"
#include "diskette/drive_access.h"
#include "diskette/fat_area.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/ending_note.h"
#include "run/frame_state.h"
#include "run/kova.h"

namespace kova {
namespace {

// Zeros for a run of sectors, a track at most.
constexpr std::array<uint8_t, max_track_bytes> zeros{};

// Reads sector 0 as it is now into scratch_sector: as part of track 0, which does not count as
// the user changing the diskette. 0, or 1 when it cannot be read.
int read_sector_zero_again(Kova& kova) {
    DisketteState& state = kova.diskette;
    TrackRequest first_sector{
        state.target_drive_index, 0, 0, 1, 1, FarAddress{0, scratch_sector_segment}};
    return read_track(kova, first_sector);
}

// Makes the writes, each run in one request, or sector by sector where that fails, so that
// every sector that can be written still is; the sectors that could not be written are added to
// `failed`. A FAT start comes from scratch_sector.
void make_writes(Kova& kova, const std::vector<ClearingWrite>& writes,
                 std::vector<uint32_t>& failed) {
    for (const ClearingWrite& write : writes) {
        const std::span<const uint8_t> data =
            write.fat_start ? std::span<const uint8_t>(kova.diskette.scratch_sector)
                            : std::span<const uint8_t>(zeros).first(write.count * sector_bytes);
        const auto first = static_cast<uint16_t>(write.first);
        if (write_sectors(kova, first, data) == 0) {
            continue;
        }
        for (uint32_t sector = write.first; sector < write.first + write.count; ++sector) {
            const auto one = data.subspan((sector - write.first) * sector_bytes, sector_bytes);
            if (write.count == 1 || write_sectors(kova, static_cast<uint16_t>(sector), one) != 0) {
                failed.push_back(sector);
            }
        }
    }
}

}  // namespace

void invalidate_diskette(Kova& kova) {
    DisketteState& state = kova.diskette;
    ++state.invalidations;
    const MediaGeometry* geometry = media_geometry(state.inserted_media_type);
    const ClearedMedium medium{geometry != nullptr ? geometry->sectors_per_track : uint16_t{0},
                               geometry != nullptr ? geometry->total_sectors() : 0};
    // Once cylinder 0 has been written the file system on the diskette is the image's, not the
    // blank's; both are cleared.
    const BootLayout blank = boot_layout(state.boot_buffer, medium.sectors);
    std::optional<BootLayout> now;
    if (read_sector_zero_again(kova) == 0) {
        now = boot_layout(state.scratch_sector, medium.sectors);
    }
    const ClearingPlan plan =
        plan_clearing(blank, now, standard_fat_area(state.inserted_media_type), medium);
    // The FAT start is built before any write: the read of sector 0 used the same buffer.
    state.scratch_sector = fat_start_sector(plan.fat_starts_of);

    // Every write is attempted whatever became of the one before: the caller reports the
    // failure that led here, and each sector cleared helps.
    std::vector<uint32_t> failed;
    make_writes(kova, plan.writes, failed);
    std::vector<ClearingWrite> boot_track;
    if (!failed.empty() && !plan.clears_boot_track) {
        // A root directory sector that could not be cleared still lists its files: then the
        // boot sector goes too, as the one sure way to leave nothing that DOS can read.
        boot_track = boot_track_writes(medium);
        make_writes(kova, boot_track, failed);
    }
    const bool boot_sector_cleared = (plan.clears_boot_track || !boot_track.empty()) &&
                                     std::find(failed.begin(), failed.end(), 0) == failed.end();
    if (!failed.empty() && !boot_sector_cleared && state.tracks_written > 0) {
        note_ending(kova.frame.ending,
                    {EndingCause::not_made_unusable, kova.frame.archive_path,
                     kova.frame.target_drive_letter, 0, kova.archive.data_header.disk_number()});
    }
}

}  // namespace kova
