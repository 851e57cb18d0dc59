#include "archive/packed_decoder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace kova {
namespace {

// Runs are at most 255 bytes long. For lengths known to be that short compilers inline memcpy
// and memset as `rep` string instructions, whose start-up costs more than the run itself. A run
// is moved instead in pieces of 16, 8, 4 or 1 bytes, the last piece overlapping the one before
// it rather than falling back to single bytes; every piece stays inside the run.
// `store(at, size)` moves the `size` bytes at offset `at` of the run; `size` is a constant.
template <std::size_t size, typename Store>
void store_pieces(std::size_t count, Store store) {
    constexpr std::integral_constant<std::size_t, size> piece;
    std::size_t at = 0;
    for (; at + size < count; at += size) {
        store(at, piece);
    }
    store(count - size, piece);
}

template <typename Store>
void store_run(std::size_t count, Store store) {
    if (count >= 16) {
        store_pieces<16>(count, store);
    } else if (count >= 8) {
        store_pieces<8>(count, store);
    } else if (count >= 4) {
        store_pieces<4>(count, store);
    } else if (count > 0) {
        store_pieces<1>(count, store);
    }
}

void copy_run(uint8_t* to, const uint8_t* from, std::size_t count) {
    store_run(count, [&](std::size_t at, auto size) { std::memcpy(to + at, from + at, size); });
}

void fill_run(uint8_t* to, uint8_t value, std::size_t count) {
    uint8_t pattern[16];
    std::memset(pattern, value, sizeof pattern);
    store_run(count, [&](std::size_t at, auto size) { std::memcpy(to + at, pattern, size); });
}

}  // namespace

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
        copy_run(track.data() + out, packed.data() + in, std::min(given, limit - out));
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
        fill_run(track.data() + out, packed[in + 1], std::min(count, limit - out));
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
