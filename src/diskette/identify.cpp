#include "diskette/identify.h"

#include "diskette/drive_access.h"
#include "diskette/media.h"
#include "platform/little_endian.h"
#include "ui/dialogs.h"

namespace kova {
namespace {

constexpr std::size_t media_descriptor_offset = 0x15;
constexpr std::size_t sectors_per_track_offset = 0x18;

// Records the row of media_table that the boot sector in boot_buffer belongs to; null, with
// the media state left alone, when it belongs to none.
const MediaGeometry* match_boot_sector(DisketteState& state) {
    uint8_t descriptor = state.boot_buffer[media_descriptor_offset];
    uint16_t sectors_per_track = get_le16(state.boot_buffer, sectors_per_track_offset);
    for (uint16_t row = 0; media_table[row].type != 0; ++row) {
        const MediaGeometry& geometry = media_table[row];
        if ((geometry.media_descriptor & 0xFF) == descriptor &&
            geometry.sectors_per_track == sectors_per_track) {
            state.inserted_media_type = geometry.type;
            state.media_index = row;
            state.track_bytes = static_cast<uint16_t>(sectors_per_track * sector_bytes);
            return &geometry;
        }
    }
    return nullptr;
}

}  // namespace

int identify_diskette(Kova& kova) {
    DisketteState& state = kova.diskette;
    for (;;) {
        if (read_sector(kova, 0) != 0) {
            note_ending(kova,
                        {EndingCause::diskette_unreadable, "", kova.frame.target_drive_letter, 0});
            return 1;
        }
        const MediaGeometry* match = match_boot_sector(state);
        if (match != nullptr && match->type == kova.archive.data_header.media_type()) {
            return 0;
        }
        MessageBlock block = match == nullptr ? msg_drive_access_error : msg_wrong_diskette_type;
        if (message_dialog(kova, block) == dialog_esc) {
            return 1;
        }
    }
}

}  // namespace kova
