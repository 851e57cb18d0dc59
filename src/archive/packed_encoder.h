#pragma once
// Encoding a track in the packed form that packed_decoder.h decodes.

#include <cstdint>
#include <span>
#include <vector>

namespace kova {

// The shortest packed data that decodes to exactly `track`, ending at the end of both. For a
// track of up to 9,216 bytes it is at most 9,216 + 2 x 37 bytes long, far below 18,432.
std::vector<uint8_t> pack_track(std::span<const uint8_t> track);

}  // namespace kova
