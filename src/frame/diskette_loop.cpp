#include "frame/diskette_loop.h"

#include "format/archive_names.h"
#include "frame/finish.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "run/ui_state.h"
#include "services/archive_file.h"
#include "services/identify.h"
#include "services/set_discovery.h"
#include "services/transfer.h"
#include "ui/diskette_prompt.h"
#include "ui/set_screen.h"

namespace kova {

int8_t run_set(Kova& kova) {
    FrameState& frame = kova.frame;
    int8_t result = 0;
    if (show_set_screen(kova) != 0) {
        finish(kova, 1);
    }
    uint16_t number = 1;
    // The bound is read afresh each time: every header read replaces data_header.
    while (number <= kova.archive.data_header.disk_count()) {
        frame.retry_disk = flag_off;
        frame.archive_path = archive_file_name(kova.archive.set_name, number);
        if (open_archive(kova, frame.archive_path) != 0) {
            frame.set_incomplete = flag_on;
            ++number;  // skipped; result keeps its value
            continue;
        }
        result = static_cast<int8_t>(prompt_for_diskette(kova, number));
        if (result == prompt_page) {
            // Another diskette was asked for; the prompt has set number to the one before it.
            if (close_archive(kova) != 0) {
                result = 1;
                break;
            }
            ++number;
            continue;
        }
        if (result != 0) {
            break;
        }
        result = static_cast<int8_t>(identify_diskette(kova));
        if (result != 0) {
            break;
        }
        result = static_cast<int8_t>(transfer_disk(kova));
        if (result != 0 && frame.retry_disk == flag_off) {
            break;
        }
        const bool labels = frame.labels_too != flag_off || frame.labels_only != flag_off;
        if (labels && result == 0 && !at_end_of_archive(kova)) {
            result = static_cast<int8_t>(offer_label_disk(kova));
            if (result != 0 && frame.retry_disk == flag_off) {
                break;
            }
        }
        if (close_archive(kova) != 0) {
            result = 1;
            break;
        }
        if (frame.retry_disk != flag_off) {
            continue;  // the same diskette again, from the opening of its file
        }
        if (kova.diskette.image_missing != flag_off) {
            frame.set_incomplete = flag_on;
        }
        // Among selected diskettes the last one is followed by the first.
        if (number == kova.archive.data_header.disk_count() && kova.ui.transfer_all == flag_off) {
            number = 0;
        }
        ++number;
    }
    // A header that shrank the set leaves the diskettes the overview announced beyond it
    // unwritten.
    const bool shrunk = kova.archive.data_header.disk_count() < kova.ui.announced_disk_count;
    return result == 0 && (frame.set_incomplete != flag_off || shrunk) ? 1 : result;
}

int8_t run_single(Kova& kova) {
    // The file stays open: the process exit closes it. A drive error answered with Enter still
    // ends the run.
    uint16_t number = kova.archive.single_disk_number;
    if (open_archive(kova, kova.frame.archive_path) != 0 ||
        prompt_for_diskette(kova, number) != prompt_go || identify_diskette(kova) != 0 ||
        transfer_disk(kova) != 0 || kova.diskette.image_missing != flag_off) {
        return 1;
    }
    return 0;
}

}  // namespace kova
