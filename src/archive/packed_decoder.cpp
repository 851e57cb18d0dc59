#include "archive/packed_decoder.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Decodes whole pairs from `in` and `out` on while no fault is possible in the next pair: its
// copy run (the count and 255 bytes at most), its repeat run (two bytes) and the 510 track bytes
// they may produce all lie inside both buffers. The runs need no test of their own there, and
// each is stored in 64-byte pieces, the last one masked to the run's end, so that no byte past
// the run is written: nothing is known yet of what the runs behind it will produce.
using InteriorDecoder = void (*)(const uint8_t* packed, std::size_t end, uint8_t* track,
                                 std::size_t limit, std::size_t& in, std::size_t& out);

#if defined(__x86_64__)
#define KOVA_AVX512BW __attribute__((target("avx512f,avx512bw"), always_inline)) inline

KOVA_AVX512BW __mmask64 first_bytes(std::size_t count) {
    return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
}

// `from` has 256 bytes to read, whatever `count` (0 to 255) is.
KOVA_AVX512BW void copy_run_avx512(uint8_t* to, const uint8_t* from, std::size_t count) {
    std::size_t at = 0;
    for (; at + 64 < count; at += 64) {
        _mm512_storeu_si512(to + at, _mm512_loadu_si512(from + at));
    }
    _mm512_mask_storeu_epi8(to + at, first_bytes(count - at), _mm512_loadu_si512(from + at));
}

KOVA_AVX512BW void fill_run_avx512(uint8_t* to, uint8_t value, std::size_t count) {
    const __m512i pattern = _mm512_set1_epi8(static_cast<char>(value));
    std::size_t at = 0;
    for (; at + 64 < count; at += 64) {
        _mm512_storeu_si512(to + at, pattern);
    }
    _mm512_mask_storeu_epi8(to + at, first_bytes(count - at), pattern);
}

__attribute__((target("avx512f,avx512bw"))) void decode_interior_avx512(
    const uint8_t* packed, std::size_t end, uint8_t* track, std::size_t limit, std::size_t& in,
    std::size_t& out) {
    std::size_t i = in;
    std::size_t o = out;
    while (i + 1 + 256 + 2 <= end && o + 2 * 255 <= limit) {
        const std::size_t copy = packed[i];
        copy_run_avx512(track + o, packed + i + 1, copy);
        i += 1 + copy;
        o += copy;
        const std::size_t repeat = packed[i];
        fill_run_avx512(track + o, packed[i + 1], repeat);
        i += 2;
        o += repeat;
    }
    in = i;
    out = o;
}

#undef KOVA_AVX512BW
#endif

InteriorDecoder interior_decoder() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
        return decode_interior_avx512;
    }
#endif
    return nullptr;
}

// Decodes from the start, the interior first when `interior` is given.
PackedDecode decode_from(std::span<const uint8_t> packed, std::span<uint8_t> track,
                         uint16_t track_bytes, InteriorDecoder interior) {
    const std::size_t limit = std::min<std::size_t>(track_bytes, track.size());
    const std::size_t end = packed.size();
    std::size_t out = 0;
    std::size_t in = 0;
    PackedDecode result;
    if (interior != nullptr) {
        interior(packed.data(), end, track.data(), limit, in, out);
    }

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

}  // namespace

PackedDecode decode_packed(std::span<const uint8_t> packed, std::span<uint8_t> track,
                           uint16_t track_bytes) {
    static const InteriorDecoder interior = interior_decoder();
    return decode_from(packed, track, track_bytes, interior);
}

PackedDecode decode_packed_exact(std::span<const uint8_t> packed, std::span<uint8_t> track,
                                 uint16_t track_bytes) {
    return decode_from(packed, track, track_bytes, nullptr);
}

}  // namespace kova
