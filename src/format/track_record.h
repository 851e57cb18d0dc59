#pragma once
// The track records behind an archive header, one per track in track order (cylinder 0 head 0,
// cylinder 0 head 1, ...), and the sizes that bound them. How a record is read is stated once,
// in record_decoding.h, for the program's track stream and the checker's image reader alike;
// written by archive_writer.h.
//
//   TrackRecord: 00h prefix (2 bytes, never interpreted), 02h encoding (1 byte), then the body:
//     0 raw     track_bytes bytes
//     1 fill    1 byte that fills the track
//     2 packed  packed_length (2 bytes) and that many bytes of copy and repeat runs
//     other     no body

#include <cstddef>
#include <cstdint>

namespace kova {

enum class TrackEncoding : uint8_t { raw = 0, fill = 1, packed = 2 };

constexpr std::size_t record_prefix_bytes = 2;
constexpr std::size_t record_head_bytes = 3;  // prefix and encoding

constexpr std::size_t max_track_bytes = 9216;  // 18 sectors of 512 bytes
// The most packed bytes a track is decoded from; a longer packed_length is malformed.
constexpr std::size_t max_packed_bytes = 18432;

}  // namespace kova
