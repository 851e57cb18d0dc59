#include "frame/diskette_loop.h"

#include "archive/archive_names.h"
#include "archive/set_discovery.h"
#include "ui/dialogs.h"
#include "ui/messages.h"

namespace kova {
namespace {

// Closes archive_fd, asking again as long as the user answers a failed close with Enter:
// 0 closed, 1 the user gave up (the file stays open for the process exit to close).
int close_archive(Kova& kova) {
    while (!kova.platform.dos.close(kova.archive.archive_fd)) {
        if (message_dialog(kova, msg_archive_close_error) != dialog_enter) {
            return 1;
        }
    }
    kova.archive.archive_fd = no_file;
    return 0;
}

}  // namespace

int8_t run_set(Kova& kova) {
    FrameState& frame = kova.frame;
    int8_t result = 0;
    uint16_t number = 1;
    // The bound is read afresh each time: every header read replaces data_header.
    while (number <= kova.archive.data_header.disk_count()) {
        frame.retry_disk = flag_off;
        frame.archive_path = archive_file_name(kova.archive.set_name, number);
        if (open_archive(kova, frame.archive_path) != 0) {
            ++number;  // skipped; result keeps its value
            continue;
        }
        if (close_archive(kova) != 0) {
            result = 1;
            break;
        }
        if (frame.retry_disk != flag_off) {
            continue;
        }
        // Among selected diskettes the last one is followed by the first.
        if (number == kova.archive.data_header.disk_count() && kova.ui.transfer_all == flag_off) {
            number = 0;
        }
        ++number;
    }
    return result;
}

int8_t run_single(Kova& kova) {
    // The file stays open: the process exit closes it.
    if (open_archive(kova, kova.frame.archive_path) != 0) {
        return 1;
    }
    return 0;
}

}  // namespace kova
