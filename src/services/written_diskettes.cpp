#include "services/written_diskettes.h"

#include <algorithm>

#include "format/checksum.h"
#include "format/media.h"
#include "run/diskette_state.h"
#include "run/kova.h"
#include "services/drive_access.h"

namespace kova {

void note_written_diskette(Kova& kova, const std::array<uint8_t, sector_bytes>& boot_sector,
                           uint32_t first_track_sum) {
    kova.diskette.written.push_back(
        {kova.diskette.inserted_media_type, boot_sector, first_track_sum});
}

bool written_in_this_run(Kova& kova) {
    DisketteState& state = kova.diskette;
    const MediaGeometry* geometry = media_geometry(state.inserted_media_type);
    auto same_boot = [&](const WrittenDiskette& written) {
        return written.media_type == state.inserted_media_type &&
               written.boot_sector == state.boot_buffer;
    };
    if (geometry == nullptr ||
        std::none_of(state.written.begin(), state.written.end(), same_boot)) {
        return false;
    }
    uint32_t position = 0;
    uint32_t sum = checksum_add(position, state.boot_buffer);
    std::array<uint8_t, sector_bytes> sector;
    for (uint16_t number = 1; number < geometry->sectors_per_track; ++number) {
        if (read_sector_into(kova, number, sector) != 0) {
            return false;
        }
        sum += checksum_add(position, sector);
    }
    return std::any_of(state.written.begin(), state.written.end(),
                       [&](const WrittenDiskette& written) {
                           return same_boot(written) && written.first_track_sum == sum;
                       });
}

}  // namespace kova
