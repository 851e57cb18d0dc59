#include "services/archive_file.h"

#include <algorithm>
#include <array>
#include <optional>

#include "run/archive_state.h"
#include "run/ending_note.h"
#include "run/frame_state.h"
#include "run/kova.h"
#include "screen/dialogs.h"
#include "screen/messages.h"
#include "services/invalidate.h"

namespace kova {
namespace {

constexpr int signature_bytes = 4;

}  // namespace

BytesRead read_archive_bytes(Kova& kova, FileHandle file, std::span<uint8_t> destination,
                             std::size_t needed, ReadRetry retry) {
    if (destination.empty()) {
        return {ReadOutcome::read, 0};
    }
    Dos& dos = kova.platform.dos;
    const std::optional<uint32_t> start =
        retry == ReadRetry::from_start ? dos.seek(file, SeekOrigin::current, 0) : std::nullopt;
    for (;;) {
        const int delivered = dos.read(file, destination);
        if (delivered >= 0 && static_cast<std::size_t>(delivered) >= needed) {
            return {ReadOutcome::read, delivered};
        }
        if (retry == ReadRetry::from_here) {
            // A record of the image in hand: its diskette is never counted as written now.
            note_ending(kova.frame.ending,
                        {EndingCause::archive_read_failed, kova.frame.archive_path, 0, 0,
                         kova.archive.data_header.disk_number()});
            invalidate_diskette(kova);
        }
        if (message_dialog(kova.screen, msg_archive_read_error) != dialog_enter) {
            return {ReadOutcome::gave_up, delivered};
        }
        if (retry == ReadRetry::from_here && delivered == 0) {
            return {ReadOutcome::passed_at_end, delivered};
        }
        // A failed read may have moved the file pointer.
        if (start) {
            dos.seek(file, SeekOrigin::start, static_cast<int32_t>(*start));
        }
    }
}

int read_header(Dos& dos, FileHandle file, ArchiveHeader& header) {
    std::array<uint8_t, header_bytes> bytes;
    int count = dos.read(file, bytes);
    if (count > 0) {
        std::copy_n(bytes.begin(), std::min<std::size_t>(count, header_bytes),
                    header.bytes.begin());
    }
    return count;
}

int open_archive(Kova& kova, const std::string& name) {
    Dos& dos = kova.platform.dos;
    std::optional<FileHandle> file;
    while (!(file = dos.open_read(name))) {
        if (message_dialog(kova.screen, msg_archive_open_error) != dialog_enter) {
            return 1;
        }
    }
    // Only a DOS error is a failed read: a file shorter than a header leaves the rest of
    // data_header as the header read before it left it.
    std::array<uint8_t, header_bytes> bytes;
    const BytesRead read = read_archive_bytes(kova, *file, bytes, 0, ReadRetry::from_start);
    if (read.outcome != ReadOutcome::read) {
        dos.close(*file);
        return 1;
    }
    std::copy_n(bytes.begin(), read.delivered, kova.archive.data_header.bytes.begin());
    // A file too short to hold the signature must not pass on the bytes of the header read
    // before it.
    if (read.delivered < signature_bytes || !kova.archive.data_header.has_signature()) {
        note_ending(kova.frame.ending, {EndingCause::not_an_archive, name, 0, 0});
        dos.close(*file);
        return 1;
    }
    kova.archive.archive_fd = *file;
    return 0;
}

int read_label_header(Kova& kova) {
    std::span<uint8_t> bytes = kova.archive.label_header.bytes;
    const BytesRead read = read_archive_bytes(kova, kova.archive.archive_fd, bytes, bytes.size(),
                                              ReadRetry::from_start);
    return read.outcome == ReadOutcome::read ? 0 : 1;
}

bool at_end_of_archive(Kova& kova) {
    Dos& dos = kova.platform.dos;
    const FileHandle file = kova.archive.archive_fd;
    const std::optional<uint32_t> position = dos.seek(file, SeekOrigin::current, 0);
    if (!position) {
        return true;
    }
    const std::optional<uint32_t> length = dos.seek(file, SeekOrigin::end, 0);
    dos.seek(file, SeekOrigin::start, static_cast<int32_t>(*position));
    return !length || *length <= *position;
}

int close_archive(Kova& kova) {
    while (!kova.platform.dos.close(kova.archive.archive_fd)) {
        if (message_dialog(kova.screen, msg_archive_close_error) != dialog_enter) {
            return 1;
        }
    }
    kova.archive.archive_fd = no_file;
    return 0;
}

}  // namespace kova
