// The packed encoder against the one it replaced, over arbitrary tracks.
//
// Input: track_bytes (2 bytes, little-endian, taken modulo 9,217), then the track's bytes; a
// track longer than the input goes on by repeating the input's bytes from the start, so that
// long runs and long stretches without runs are both common.
//
// PackedEncoder, which works over the places where runs of equal bytes begin and end, must give
// byte for byte what the per-byte shortest path of the reference gives, with its buffers kept
// from one input to the next as pack keeps them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/packed_encoder.h"
#include "format/track_record.h"
#include "fuzz/fuzz_input.h"
#include "tests/reference/reference_packer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    const std::size_t track_bytes = input.word() % (kova::max_track_bytes + 1);
    const std::span<const uint8_t> given = input.rest();
    std::vector<uint8_t> track(track_bytes, 0);
    for (std::size_t i = 0; i < track_bytes && !given.empty(); ++i) {
        track[i] = given[i % given.size()];
    }

    static kova::PackedEncoder encoder;
    static kova::test::ReferencePacker reference;
    const std::span<const uint8_t> packed = encoder.pack(track);
    const std::span<const uint8_t> expected = reference.pack(track);
    kova::fuzz::require(std::equal(packed.begin(), packed.end(), expected.begin(), expected.end()));
    return 0;
}
