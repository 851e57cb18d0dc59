#pragma once
// Decoding the packed form of a track: a sequence of pairs, each a copy run (a count n, then n
// bytes taken as they are) and a repeat run (a count n, then one value byte given n times). A
// count may be 0, and the last pair may end after its copy run. Well-formed packed data ends
// exactly at the end of both the packed bytes and the track.

#include <cstdint>
#include <span>
#include <vector>

namespace kova {

enum class PackedFault : uint8_t {
    none,            // the runs end exactly at the end of the packed bytes and of the track
    short_of_track,  // the packed bytes end before the track is full
    past_track,      // a run carries the track past its end
    past_data,       // a run's bytes or its value byte lie beyond the packed bytes
    left_over,       // the track is full before the packed bytes end
};

struct PackedDecode {
    PackedFault fault = PackedFault::none;
    uint32_t produced = 0;      // track bytes the runs describe, a run past the end counted whole
    uint32_t consumed = 0;      // packed bytes taken
    uint32_t fault_offset = 0;  // where in the packed bytes the fault lies
};

// Decodes `packed` into `track`, writing only inside the first min(track_bytes, track.size())
// bytes and reading only inside `packed`; every byte of `track` the runs do not produce keeps its
// value. Decoding stops at the end of either side, as the program's reader does; the result tells
// a checker how the data fitted, and the program ignores it. Runs the fastest of
// packed_decoders().
PackedDecode decode_packed(std::span<const uint8_t> packed, std::span<uint8_t> track,
                           uint16_t track_bytes);

// The same decoding with every run taken one at a time and its bounds tested, which the vector
// decoders do only near the ends of the buffers and for malformed data.
PackedDecode decode_packed_exact(std::span<const uint8_t> packed, std::span<uint8_t> track,
                                 uint16_t track_bytes);

using PackedDecoder = PackedDecode (*)(std::span<const uint8_t> packed, std::span<uint8_t> track,
                                       uint16_t track_bytes);

struct NamedPackedDecoder {
    const char* name;  // "exact", "avx2", "avx512"
    PackedDecoder decoder;
};

// Every decoder this processor runs, slowest first; the last one is the one decode_packed runs.
// Each gives what decode_packed_exact gives, byte for byte, on every input; tests and
// benchmarks reach each by its name.
const std::vector<NamedPackedDecoder>& packed_decoders();

}  // namespace kova
