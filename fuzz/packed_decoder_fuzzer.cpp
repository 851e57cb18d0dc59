// The packed-track decoder over arbitrary packed bytes and any track length.
//
// Input: track_bytes (2 bytes, little-endian; any value, also past the largest track), then the
// packed bytes.
//
// The decoder must write nothing past the track or the buffer, read nothing past the packed
// bytes, leave every byte it does not produce as it was, and produce the same bytes whatever the
// buffer held before; a well-formed result must account for every byte of both sides.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/packed_decoder.h"
#include "format/track_record.h"
#include "fuzz/fuzz_input.h"

namespace {

using kova::fuzz::require;

// A buffer content the decoder cannot produce by accident at the same place twice.
std::array<uint8_t, kova::max_track_bytes> patterned(uint8_t seed) {
    std::array<uint8_t, kova::max_track_bytes> buffer;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<uint8_t>(i * 131 + seed);
    }
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    const uint16_t track_bytes = input.word();
    // A copy of its own, so that AddressSanitizer sees any read past the packed bytes.
    const std::span<const uint8_t> rest = input.rest();
    const std::vector<uint8_t> packed(rest.begin(), rest.end());

    const auto before_a = patterned(0x5A);
    const auto before_b = patterned(0xC3);
    auto track_a = before_a;
    auto track_b = before_b;
    const kova::PackedDecode result = kova::decode_packed(packed, track_a, track_bytes);
    const kova::PackedDecode again = kova::decode_packed(packed, track_b, track_bytes);

    const std::size_t limit = std::min<std::size_t>(track_bytes, track_a.size());
    require(result.consumed <= packed.size());
    require(result.fault == again.fault && result.produced == again.produced &&
            result.consumed == again.consumed && result.fault_offset == again.fault_offset);
    if (result.fault == kova::PackedFault::none) {
        require(result.produced == limit && result.consumed == packed.size());
    }
    if (result.fault == kova::PackedFault::short_of_track) {
        require(result.produced < limit && result.consumed == packed.size());
    }
    if (result.fault == kova::PackedFault::left_over) {
        require(result.produced == limit && result.consumed < packed.size());
    }
    const std::size_t written = std::min<std::size_t>(result.produced, limit);
    for (std::size_t i = 0; i < track_a.size(); ++i) {
        if (i < written) {
            require(track_a[i] == track_b[i]);
        } else {
            require(track_a[i] == before_a[i] && track_b[i] == before_b[i]);
        }
    }
    return 0;
}
