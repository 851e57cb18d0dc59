#include "archive/packed_decoder.h"

#include <algorithm>

namespace kova {

PackedDecode decode_packed(std::span<const uint8_t> packed, std::span<uint8_t> track,
                           uint16_t track_bytes) {
    const std::size_t limit = std::min<std::size_t>(track_bytes, track.size());
    const std::size_t end = packed.size();
    std::size_t out = 0;
    std::size_t in = 0;
    PackedDecode result;

    // Counts the run that starts at `run` and ends at `out` (already advanced): a run that
    // carries the track past its end stops the decoding.
    auto past_track = [&](std::size_t run) {
        if (out <= limit) {
            return false;
        }
        result.fault = PackedFault::past_track;
        result.fault_offset = static_cast<uint32_t>(run);
        return true;
    };

    while (out < limit && in < end) {
        std::size_t run = in;
        std::size_t count = packed[in++];
        std::size_t given = std::min(count, end - in);
        std::copy_n(packed.begin() + in, std::min(given, limit - out), track.begin() + out);
        if (given < count) {
            out += given;
            in = end;
            result.fault = PackedFault::past_data;
            result.fault_offset = static_cast<uint32_t>(run);
            break;
        }
        in += count;
        out += count;
        if (past_track(run) || out >= limit || in >= end) {
            break;
        }

        run = in;
        count = packed[in];
        if (end - in < 2) {
            in = end;
            result.fault = PackedFault::past_data;
            result.fault_offset = static_cast<uint32_t>(run);
            break;
        }
        std::fill_n(track.begin() + out, std::min(count, limit - out), packed[in + 1]);
        in += 2;
        out += count;
        if (past_track(run)) {
            break;
        }
    }

    if (result.fault == PackedFault::none) {
        if (out < limit) {
            result.fault = PackedFault::short_of_track;
            result.fault_offset = static_cast<uint32_t>(in);
        } else if (in < end) {
            result.fault = PackedFault::left_over;
            result.fault_offset = static_cast<uint32_t>(in);
        }
    }
    result.produced = static_cast<uint32_t>(out);
    result.consumed = static_cast<uint32_t>(in);
    return result;
}

}  // namespace kova
