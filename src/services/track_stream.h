#pragma once
// Reading and decoding the track records (track_record.h) behind an archive header, for the
// program as it writes a diskette.

#include <cstdint>

namespace kova {

struct Kova;

// Reads the next record from archive_fd and leaves its track in track_buffer: 0, or 1 when the
// user gave up in the read-error dialog. A record whose encoding, fill byte or packed length
// could not be read (the file had ended and the user went on) leaves track_buffer as it was,
// like a record of an unknown encoding.
int read_track_record(Kova& kova);

}  // namespace kova
