#pragma once
// The archive file of the diskette in hand, from its opening to its closing: archive_fd, the
// headers read from it, the end-of-file test, and the read-error dialog that answers every read
// of it that fails.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "format/archive_header.h"
#include "platform/dos.h"

namespace kova {

struct Kova;

// What became of a read of the archive file once the read-error dialog was answered.
enum class ReadOutcome : uint8_t {
    read,           // the bytes needed came
    passed_at_end,  // the file had ended and the user went on: the destination is unchanged
    gave_up,        // Esc in the read-error dialog
};

// How a read that brought too little is tried again.
enum class ReadRetry : uint8_t {
    // Before anything is written: Enter reads again from where the read began.
    from_start,
    // While a diskette is written: the diskette in the target drive is invalidated before the
    // dialog, since whatever the user answers it must not pass for a good copy any more. Enter
    // reads again, into the start of the destination, from wherever the file now stands; a
    // read that met the end of the file goes on without the bytes (passed_at_end).
    from_here,
};

struct BytesRead {
    ReadOutcome outcome;
    int delivered;  // the DOS result of the last read: bytes read, or -1
};

// Reads `destination` from `file` with one DOS read, again as long as a read brings fewer than
// `needed` bytes (a DOS error always counts as too few) and the user answers the read-error
// dialog with Enter. An empty destination is read without asking DOS.
BytesRead read_archive_bytes(Kova& kova, FileHandle file, std::span<uint8_t> destination,
                             std::size_t needed, ReadRetry retry);

// One DOS read of a header's 796 bytes into `header`, without a dialog. Only the bytes actually
// read are taken, so a short or failed read leaves the rest of the header as it was. The DOS
// result.
int read_header(Dos& dos, FileHandle file, ArchiveHeader& header);

// 0 when `name` is open in archive_fd behind a header with the right signature; 1 when the user
// gave up in a dialog or the signature is wrong (no file is left open then).
int open_archive(Kova& kova, const std::string& name);

// Reads the label image's header, the 796 bytes behind the data image, into label_header: 0, or
// 1 when the user gave up. A read that fails or meets the end of the file leaves no usable
// header, so the read-error dialog offers to read it again from the same place. Nothing has
// been written yet, so nothing is invalidated.
int read_label_header(Kova& kova);

// Whether archive_fd ends at its read position; a file whose length cannot be had counts as
// ended. The position is put back.
bool at_end_of_archive(Kova& kova);

// Closes archive_fd, asking again as long as the user answers a failed close with Enter:
// 0 closed, 1 the user gave up (the file stays open for the process exit to close).
int close_archive(Kova& kova);

}  // namespace kova
