#include "services/transfer.h"

#include <algorithm>
#include <array>
#include <span>

#include "format/checksum.h"
#include "format/media.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/ending_note.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "screen/dialogs.h"
#include "screen/rectangles.h"
#include "screen/screen.h"
#include "screen/screen_kit.h"
#include "screen/text_line.h"
#include "services/drive_access.h"
#include "services/invalidate.h"
#include "services/track_stream.h"
#include "services/written_diskettes.h"

namespace kova {
namespace {

enum class Image { data, label };

TrackRequest track_request(Kova& kova, uint16_t cylinder, uint16_t head, uint16_t segment) {
    const MediaGeometry& geometry = media_table[kova.diskette.media_index];
    return TrackRequest{kova.diskette.target_drive_index,
                        head,
                        cylinder,
                        1,
                        geometry.sectors_per_track,
                        FarAddress{0, segment}};
}

// A track that could not be written or read back may have left a partial image behind. Given
// up, it may end the run with nothing said but the dialog's words on the drive.
void drive_failure(Kova& kova) {
    invalidate_diskette(kova);
    if (message_dialog(kova.screen, msg_drive_access_error) == dialog_enter) {
        kova.frame.retry_disk = flag_on;
    } else {
        note_ending(kova.frame.ending,
                    {EndingCause::drive_failed, "", kova.frame.target_drive_letter, 0});
    }
}

// A failure of the track layout calls, which leave the diskette as it is.
int geometry_failure(Kova& kova) {
    if (message_dialog(kova.screen, msg_drive_access_error) == dialog_enter) {
        kova.frame.retry_disk = flag_on;
    }
    return 1;
}

// Writes, reads back and sums one track: 0, or 1 when the drive failed.
int write_and_sum_track(Kova& kova, uint16_t cylinder, uint16_t head, uint32_t& position,
                        uint32_t& sum) {
    if (write_image_track(kova, cylinder, head) != 0 ||
        read_back_track(kova, cylinder, head) != 0) {
        return 1;
    }
    sum += checksum_add(position, std::span<const uint8_t>(kova.diskette.verify_buffer.data(),
                                                           kova.diskette.track_bytes));
    return 0;
}

// A label diskette is made unusable by writing zeros over cylinder 0 head 0, put on the medium
// at once; the result is not looked at, since a failure has run the drive failure handling.
void clear_first_track(Kova& kova) {
    std::fill_n(kova.archive.track_buffer.begin(), kova.diskette.track_bytes, 0);
    if (write_image_track(kova, 0, 0) == 0 && reset_disk(kova) != 0) {
        drive_failure(kova);
    }
}

int transfer_image(Kova& kova, Image image) {
    Screen& screen = kova.screen;
    // The data image is only passed over when the label images alone are wanted.
    const bool writing = image == Image::label || kova.frame.labels_only == flag_off;
    const ArchiveHeader& header =
        image == Image::data ? kova.archive.data_header : kova.archive.label_header;
    const MediaGeometry& geometry = media_table[kova.diskette.media_index];
    const uint8_t drive = kova.diskette.target_drive_index;
    uint32_t position = 0;
    uint32_t sum = 0;
    const uint32_t invalidations = kova.diskette.invalidations;
    // The first track as read back, by which the diskette is known again once it is written.
    std::array<uint8_t, sector_bytes> boot_sector{};
    uint32_t first_track_sum = 0;
    if (image == Image::data) {
        kova.diskette.image_missing = flag_off;  // a diskette done again starts afresh
    }
    kova.diskette.tracks_written = 0;

    if (image == Image::label) {
        set_cursor(screen, 18, 23);
        console_write(screen, format_text_line(screen, "Transferring LASER LABEL disk #%d...",
                                               header.disk_number()));
    } else if (writing) {
        set_cursor(screen, 18, 23);
        console_write(screen, format_text_line(screen, "Transferring diskette #%d of %d...",
                                               header.disk_number(), header.disk_count()));
    }
    if (set_drive_geometry(kova, drive, geometry.sectors_per_track) != 0) {
        return geometry_failure(kova);
    }
    for (uint16_t cylinder = 0; cylinder < geometry.cylinders; ++cylinder) {
        if (abort_requested) {
            if (image == Image::data) {
                invalidate_diskette(kova);
            } else if (cylinder > 0) {
                // A label diskette cut short must not pass for a good one either: it loses its
                // first track, as after a checksum error. One not yet written stays untouched.
                clear_first_track(kova);
            }
            return 1;
        }
        for (uint16_t head = 0; head < 2; ++head) {
            if (read_track_record(kova) != 0) {
                return 1;
            }
            if (writing && write_and_sum_track(kova, cylinder, head, position, sum) != 0) {
                return 1;
            }
            if (writing && cylinder == 0 && head == 0) {
                std::copy_n(kova.diskette.verify_buffer.begin(), sector_bytes, boot_sector.begin());
                first_track_sum = sum;
            }
        }
    }
    // A diskette invalidated on the way (a failed archive read answered with Enter) took tracks
    // after that, which may have brought its files back: it stays failed whatever comes next,
    // so the invalidation is made again after the last of them.
    const bool failed_on_the_way = kova.diskette.invalidations != invalidations;
    if (writing && failed_on_the_way) {
        invalidate_diskette(kova);
    }
    // Tracks read back may still be on their way to the medium (an image file's pages, a
    // drive's cache): a diskette whose writes cannot be put there does not hold its image.
    if (writing && reset_disk(kova) != 0) {
        drive_failure(kova);
        return 1;
    }
    if (restore_drive_geometry(kova, drive) != 0) {
        return geometry_failure(kova);
    }
    if (writing && sum != header.stored_checksum()) {
        kova.diskette.image_missing = flag_on;
        // One invalidated on the way was made unusable after its last track already.
        if (!failed_on_the_way) {
            if (image == Image::data) {
                invalidate_diskette(kova);
            } else {
                clear_first_track(kova);
            }
        }
        if (message_dialog(screen, msg_checksum_error) == dialog_esc) {
            return 1;
        }
    }
    // The tracks written after a failed archive read do not make the diskette valid again,
    // whatever the sum says. A data image that was only passed over is damaged all the same:
    // the label image behind it may be lost with it.
    if (failed_on_the_way) {
        kova.diskette.image_missing = flag_on;
    } else if (writing && sum == header.stored_checksum()) {
        note_written_diskette(kova, boot_sector, first_track_sum);
    }
    clear_window(screen, drive_box, screen.attr_reverse);
    return 0;
}

}  // namespace

int write_image_track(Kova& kova, uint16_t cylinder, uint16_t head) {
    Screen& screen = kova.screen;
    set_cursor(screen, 19, 29);
    console_write(screen, format_text_line(screen, "cylinder %2d - head %d", cylinder, head));
    if (write_track(kova, track_request(kova, cylinder, head, track_buffer_segment)) != 0) {
        drive_failure(kova);
        return 1;
    }
    ++kova.diskette.tracks_written;
    return 0;
}

int read_back_track(Kova& kova, uint16_t cylinder, uint16_t head) {
    if (read_track(kova, track_request(kova, cylinder, head, verify_buffer_segment)) != 0) {
        drive_failure(kova);
        return 1;
    }
    return 0;
}

int transfer_disk(Kova& kova) {
    return transfer_image(kova, Image::data);
}

int transfer_label_disk(Kova& kova) {
    return transfer_image(kova, Image::label);
}

}  // namespace kova
