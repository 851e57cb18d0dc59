#pragma once
// Reading and decoding the track records (track_record.h) behind an archive header, for the
// program as it writes a diskette.

#include <cstdint>
#include <span>

namespace kova {

struct Kova;

// Reads the next record from archive_fd and leaves its track in track_buffer: 0, or 1 when the
// user gave up in the read-error dialog. A record whose encoding, fill byte or packed length
// could not be read (the file had ended and the user went on) leaves track_buffer as it was,
// like a record of an unknown encoding.
int read_track_record(Kova& kova);

// One DOS read of `destination.size()` bytes with the read-error dialog: 0 when they were read
// (or the file had ended and the user answered Enter), 1 on Esc. Every failed read invalidates
// the diskette in the target drive before the dialog is shown.
int read_exact(Kova& kova, std::span<uint8_t> destination);

}  // namespace kova
