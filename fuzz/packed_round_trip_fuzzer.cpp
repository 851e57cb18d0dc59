// The packed-track encoder and the choice of a record's form, over arbitrary tracks.
//
// Input: track_bytes (2 bytes, little-endian, taken modulo 9,217), then the track's bytes; a
// track longer than the input continues with the input's last byte, so that long runs are
// common.
//
// The packed data must decode to exactly the track, ending at the end of both sides, and stay
// within its bound; the record chosen must be the shortest of the three forms.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/archive_writer.h"
#include "format/packed_decoder.h"
#include "format/packed_encoder.h"
#include "format/track_record.h"
#include "fuzz/fuzz_input.h"

namespace {

using kova::fuzz::require;

std::vector<uint8_t> track_from(kova::fuzz::FuzzInput& input, std::size_t track_bytes) {
    std::span<const uint8_t> given = input.rest();
    std::vector<uint8_t> track(given.begin(), given.begin() + std::min(given.size(), track_bytes));
    track.resize(track_bytes, given.empty() ? 0 : given.back());
    return track;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kova::fuzz::FuzzInput input(data, size);
    const std::size_t track_bytes = input.word() % (kova::max_track_bytes + 1);
    const std::vector<uint8_t> track = track_from(input, track_bytes);

    const std::vector<uint8_t> packed = kova::pack_track(track);
    // One copy run and one repeat run of 255 bytes at most each per pair.
    require(packed.size() <= track_bytes + 2 * ((track_bytes + 254) / 255));
    std::vector<uint8_t> decoded(track_bytes, 0xA5);
    const kova::PackedDecode result =
        kova::decode_packed(packed, decoded, static_cast<uint16_t>(track_bytes));
    require(decoded == track);
    if (track_bytes > 0) {
        require(result.fault == kova::PackedFault::none);
    }

    const std::vector<uint8_t> record = kova::encode_track(track);
    require(record.size() >= kova::record_head_bytes);
    const bool uniform =
        track_bytes > 0 &&
        std::all_of(track.begin(), track.end(), [&](uint8_t byte) { return byte == track[0]; });
    const std::size_t raw_size = kova::record_head_bytes + track_bytes;
    const std::size_t packed_size = kova::record_head_bytes + 2 + packed.size();
    switch (record[2]) {
        case static_cast<uint8_t>(kova::TrackEncoding::fill):
            require(uniform && record.size() == kova::record_head_bytes + 1);
            break;
        case static_cast<uint8_t>(kova::TrackEncoding::packed):
            require(!uniform && record.size() == packed_size && packed_size < raw_size);
            break;
        case static_cast<uint8_t>(kova::TrackEncoding::raw):
            require(!uniform && record.size() == raw_size && raw_size <= packed_size);
            break;
        default:
            require(false);
    }
    return 0;
}
