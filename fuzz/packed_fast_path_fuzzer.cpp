// The packed-track decoder's fast path against the exact decoder, over arbitrary packed bytes
// and any track length.
//
// Input: track_bytes (2 bytes, little-endian; any value, also past the largest track), then the
// packed bytes.
//
// decode_packed, which takes the interior's runs without testing each, must leave exactly the
// bytes that decode_packed_exact leaves in the same buffer, and say the same of the data: fault,
// bytes produced and taken, and where the fault lies.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/packed_decoder.h"
#include "archive/track_record.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    const uint16_t track_bytes = input.word();
    // A copy of its own, so that AddressSanitizer sees any read past the packed bytes.
    const std::span<const uint8_t> rest = input.rest();
    const std::vector<uint8_t> packed(rest.begin(), rest.end());

    std::array<uint8_t, kova::max_track_bytes> fast;
    for (std::size_t i = 0; i < fast.size(); ++i) {
        fast[i] = static_cast<uint8_t>(i * 131 + 0x5A);
    }
    std::array<uint8_t, kova::max_track_bytes> exact = fast;
    const kova::PackedDecode a = kova::decode_packed(packed, fast, track_bytes);
    const kova::PackedDecode b = kova::decode_packed_exact(packed, exact, track_bytes);
    kova::fuzz::require(a.fault == b.fault && a.produced == b.produced &&
                        a.consumed == b.consumed && a.fault_offset == b.fault_offset);
    kova::fuzz::require(fast == exact);
    return 0;
}
