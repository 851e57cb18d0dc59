#pragma once
// Reading and decoding the track records behind an archive header.
//
//   TrackRecord: 00h prefix (2 bytes, never interpreted), 02h encoding (1 byte), then the body:
//     0 raw     track_bytes bytes
//     1 fill    1 byte that fills the track
//     2 packed  packed_length (2 bytes) and that many bytes of copy and repeat runs
//     other     no body

#include <cstdint>
#include <span>

#include "archive/packed_decoder.h"
#include "frame/kova.h"

namespace kova {

enum class TrackEncoding : uint8_t { raw = 0, fill = 1, packed = 2 };

constexpr std::size_t record_prefix_bytes = 2;
constexpr std::size_t record_head_bytes = 3;  // prefix and encoding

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
