// Every vector decoder of the packed track against the exact decoder, over arbitrary packed
// bytes, any track length, any buffer content before, and the data cut short at every offset.
//
// Input: track_bytes (2 bytes, little-endian; any value, also past the largest track), a seed
// (2 bytes) for what the buffer holds before, then the packed bytes.
//
// Each decoder of packed_decoders(), which takes the interior's runs without testing each and
// stores them in pieces reaching past them, must leave exactly the bytes that
// decode_packed_exact leaves in the same buffer, and say the same of the data: fault, bytes
// produced and taken, and where the fault lies. Cut short, the data may end where the pieces of
// the interior's last runs reached past the bytes produced.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "format/packed_decoder.h"
#include "format/track_record.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    const uint16_t track_bytes = input.word();
    std::mt19937 random(input.word());
    const std::span<const uint8_t> rest = input.rest();

    std::array<uint8_t, kova::max_track_bytes> before;
    for (uint8_t& byte : before) {
        byte = static_cast<uint8_t>(random());
    }
    // Every length up to 700 bytes, then about 300 more spread over the rest.
    const std::size_t stride = 1 + rest.size() / 300;
    for (std::size_t length = 0;;) {
        // A copy of its own, so that AddressSanitizer sees any read past the packed bytes.
        const std::vector<uint8_t> packed(rest.begin(), rest.begin() + length);
        std::array<uint8_t, kova::max_track_bytes> exact = before;
        const kova::PackedDecode b = kova::decode_packed_exact(packed, exact, track_bytes);
        for (const kova::NamedPackedDecoder& decoder : kova::packed_decoders()) {
            std::array<uint8_t, kova::max_track_bytes> fast = before;
            const kova::PackedDecode a = decoder.decoder(packed, fast, track_bytes);
            kova::fuzz::require(a.fault == b.fault && a.produced == b.produced &&
                                a.consumed == b.consumed && a.fault_offset == b.fault_offset);
            kova::fuzz::require(fast == exact);
        }
        if (length == rest.size()) {
            break;
        }
        length = std::min(rest.size(), length < 700 ? length + 1 : length + stride);
    }
    return 0;
}
