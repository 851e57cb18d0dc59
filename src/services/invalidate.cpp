#include "services/invalidate.h"

#include "format/clearing.h"
#include "format/clearing_plan.h"
#include "format/fat_area.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/ending_note.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "services/drive_access.h"

namespace kova {
namespace {

// Reads sector 0 as it is now into scratch_sector: as part of track 0, which does not count as
// the user changing the diskette. 0, or 1 when it cannot be read.
int read_sector_zero_again(Kova& kova) {
    DisketteState& state = kova.diskette;
    TrackRequest first_sector{
        state.target_drive_index, 0, 0, 1, 1, FarAddress{0, scratch_sector_segment}};
    return read_track(kova, first_sector);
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

    // Every write is attempted whatever became of the one before: the caller reports the
    // failure that led here, and each sector cleared helps.
    const ClearingOutcome outcome =
        carry_out_clearing(plan, medium, [&kova](uint32_t first, std::span<const uint8_t> data) {
            return write_sectors(kova, static_cast<uint16_t>(first), data) == 0;
        });
    if (!outcome.made_unusable() && state.tracks_written > 0) {
        note_ending(kova.frame.ending,
                    {EndingCause::not_made_unusable, kova.frame.archive_path,
                     kova.frame.target_drive_letter, 0, kova.archive.data_header.disk_number()});
    }
}

}  // namespace kova
