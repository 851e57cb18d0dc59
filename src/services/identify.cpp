#include "services/identify.h"

#include "format/media.h"
#include "platform/little_endian.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/ending_note.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "screen/dialogs.h"
#include "services/drive_access.h"
#include "services/written_diskettes.h"

namespace kova {
namespace {

constexpr std::size_t media_descriptor_offset = 0x15;
constexpr std::size_t sectors_per_track_offset = 0x18;

// The row of media_table that the boot sector's media descriptor and sectors per track name;
// null for none.
const MediaGeometry* row_of_boot_sector(const DisketteState& state, uint16_t& row_number) {
    uint8_t descriptor = state.boot_buffer[media_descriptor_offset];
    uint16_t sectors_per_track = get_le16(state.boot_buffer, sectors_per_track_offset);
    for (uint16_t row = 0; media_table[row].type != 0; ++row) {
        const MediaGeometry& geometry = media_table[row];
        if ((geometry.media_descriptor & 0xFF) == descriptor &&
            geometry.sectors_per_track == sectors_per_track) {
            row_number = row;
            return &geometry;
        }
    }
    return nullptr;
}

// The sector count of a BIOS parameter block: a 16-bit count of 0 leaves it to the 32-bit one.
uint32_t total_sectors(std::span<const uint8_t> bpb) {
    uint16_t total = get_le16(bpb, bpb_total_sectors);
    return total != 0 ? total : get_le32(bpb, bpb_large_total_sectors);
}

// Whether the medium in the target drive has the shape of the format `row` that its boot sector
// names. A 720K boot sector on a medium of 1.44M (an image file padded to that size) is no 720K
// diskette: only part of every track would be written; nor is a 720K medium whose boot sector
// names the 360K format, whatever sector count that boot sector claims. The boot sector's own
// counts play no part: a file system of larger logical sectors counts in those. A drive that
// cannot tell leaves it to the boot sector.
bool medium_agrees(Kova& kova, const MediaGeometry& row) {
    std::array<uint8_t, device_params_bytes> block{};
    if (get_medium_parameters(kova, kova.diskette.target_drive_index, block) != 0) {
        return true;
    }
    auto medium = std::span<const uint8_t>(block).subspan(device_params_bpb, bpb_bytes);
    return get_le16(medium, bpb_sectors_per_track) == row.sectors_per_track &&
           get_le16(medium, bpb_heads) == row.heads && total_sectors(medium) == row.total_sectors();
}

// Records the format of the diskette whose boot sector is in boot_buffer; null, with the media
// state left alone, when it has none of media_table's formats.
const MediaGeometry* match_diskette(Kova& kova) {
    DisketteState& state = kova.diskette;
    uint16_t row = 0;
    const MediaGeometry* geometry = row_of_boot_sector(state, row);
    if (geometry == nullptr || !medium_agrees(kova, *geometry)) {
        return nullptr;
    }
    state.inserted_media_type = geometry->type;
    state.media_index = row;
    state.track_bytes = static_cast<uint16_t>(geometry->sectors_per_track * sector_bytes);
    return geometry;
}

}  // namespace

int identify_diskette(Kova& kova) {
    for (;;) {
        if (read_sector(kova, 0) != 0) {
            note_ending(kova.frame.ending,
                        {EndingCause::diskette_unreadable, "", kova.frame.target_drive_letter, 0});
            return 1;
        }
        const MediaGeometry* match = match_diskette(kova);
        const bool fits = match != nullptr && match->type == kova.archive.data_header.media_type();
        const bool written = fits && written_in_this_run(kova);
        if (fits && !written) {
            return 0;
        }
        // A stack of blanks offers the next that may fit before the user is asked.
        if (change_diskette(kova) == 0) {
            continue;
        }
        MessageBlock block = written            ? msg_diskette_written_already
                             : match == nullptr ? msg_drive_access_error
                                                : msg_wrong_diskette_type;
        if (written) {
            note_ending(kova.frame.ending, {EndingCause::diskette_written_already, "",
                                            kova.frame.target_drive_letter, 0, 0});
        }
        if (message_dialog(kova.screen, block) == dialog_esc) {
            return 1;
        }
    }
}

}  // namespace kova
