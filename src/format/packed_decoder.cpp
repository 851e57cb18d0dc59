#include "format/packed_decoder.h"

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

// The vector decoders take whole pairs from `in` and `out` on while no fault is possible in the
// next one: as soon as its counts are read, a pair is tested for whether the pieces it reads and
// stores lie inside both buffers, tests that fail only near their ends and that the processor
// predicts, so that no run needs a test of its own. Each run is stored in plain pieces of a
// vector's width from where it starts, the last one reaching past the run's end by less than a
// piece: the runs behind it store those bytes again. (Masked stores cost as much as plain ones;
// what plain ones save is the test and the mask. Storing the pieces of long runs at aligned
// places helped tracks of long runs and cost tracks of text more.) So while the interior runs,
// nothing at or past `out` + width has been written, and `kept` holds the bytes of [out, out +
// width) as they were before decoding. When the data ends soon behind the interior, the exact
// decoder produces fewer bytes than the pieces reached, and the bytes behind it get their old
// values back from `kept`. Returns the width, `kept` stored in `saved`, or 0 when the interior
// took nothing.
using InteriorDecoder = std::size_t (*)(const uint8_t* packed, std::size_t end, uint8_t* track,
                                        std::size_t limit, std::size_t& in, std::size_t& out,
                                        uint8_t* saved);

// How far `step` lies beyond `width`, 0 when it does not; without a branch, which the processor
// would mispredict as often as runs change length.
constexpr std::size_t beyond(std::size_t step, std::size_t width) {
    return (step - width) & (std::size_t{0} - static_cast<std::size_t>(step > width));
}

// Whether the pieces of `width` bytes of the pair at `in` with the copy count `copy`, and its
// repeat run's count and value, lie inside the packed bytes.
constexpr bool reads_inside(std::size_t in, std::size_t copy, std::size_t end, std::size_t width) {
    return in + copy + width <= end;
}

// Whether the pieces of the pair at `out` that produces `step` bytes, and the bytes `kept` loads
// for it, lie inside the track.
constexpr bool writes_inside(std::size_t out, std::size_t step, std::size_t limit,
                             std::size_t width) {
    return out + width + beyond(step, width) + width <= limit;
}

#if defined(__x86_64__)
#define KOVA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline
#define KOVA_AVX2 __attribute__((target("avx2"), always_inline)) inline

// A run of `count` bytes (0 to 255) is stored at `to` in pieces of a vector's width, the first
// always, the last ending less than a piece past the run.
KOVA_AVX512 void copy_avx512(uint8_t* to, const uint8_t* from, std::size_t count) {
    _mm512_storeu_si512(to, _mm512_loadu_si512(from));
    for (std::size_t at = 64; at < count; at += 64) {
        _mm512_storeu_si512(to + at, _mm512_loadu_si512(from + at));
    }
}

KOVA_AVX512 void fill_avx512(uint8_t* to, __m512i value, std::size_t count) {
    _mm512_storeu_si512(to, value);
    for (std::size_t at = 64; at < count; at += 64) {
        _mm512_storeu_si512(to + at, value);
    }
}

// `kept`, the bytes from `at` on as they were before decoding, moved on by `step` bytes (0 to
// 510) before the pair at `at` stores anything: lanes below 64 - step from `kept`, the others
// from the 64 bytes at `at` + max(step, 64), which nothing has been stored in yet. The load never
// overlaps the stores of the pairs before, which the processor would have to finish first.
KOVA_AVX512 __m512i keep_on_avx512(__m512i kept, const uint8_t* at, std::size_t step) {
    const __m512i lanes = _mm512_set_epi8(
        63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
        40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
        17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const std::size_t over = beyond(step, 64);
    const __m512i next = _mm512_loadu_si512(at + 64 + over);
    const __m512i moved = _mm512_add_epi8(lanes, _mm512_set1_epi8(static_cast<char>(step - over)));
    return _mm512_permutex2var_epi8(kept, moved, next);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t decode_interior_avx512(
    const uint8_t* packed, std::size_t end, uint8_t* track, std::size_t limit, std::size_t& in,
    std::size_t& out, uint8_t* saved) {
    constexpr std::size_t width = 64;
    std::size_t i = in;
    std::size_t o = out;
    if (i + width >= end || o + width > limit) {
        return 0;
    }
    __m512i kept = _mm512_loadu_si512(track + o);
    while (i + width < end) {
        const std::size_t copy = packed[i];
        if (!reads_inside(i, copy, end, width)) {
            break;
        }
        const std::size_t repeat = packed[i + 1 + copy];
        const std::size_t step = copy + repeat;
        if (!writes_inside(o, step, limit, width)) {
            break;
        }
        const __m512i value = _mm512_set1_epi8(static_cast<char>(packed[i + 2 + copy]));
        kept = keep_on_avx512(kept, track + o, step);
        copy_avx512(track + o, packed + i + 1, copy);
        fill_avx512(track + o + copy, value, repeat);
        i += 3 + copy;
        o += step;
    }
    _mm512_storeu_si512(saved, kept);
    in = i;
    out = o;
    return width;
}

KOVA_AVX2 __m256i load_avx2(const uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

KOVA_AVX2 void copy_avx2(uint8_t* to, const uint8_t* from, std::size_t count) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), load_avx2(from));
    for (std::size_t at = 32; at < count; at += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + at), load_avx2(from + at));
    }
}

KOVA_AVX2 void fill_avx2(uint8_t* to, __m256i value, std::size_t count) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), value);
    for (std::size_t at = 32; at < count; at += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + at), value);
    }
}

// Dwords `index` (0 to 15) of `low` and `high` in a row.
KOVA_AVX2 __m256i dwords_avx2(__m256i low, __m256i high, __m256i index) {
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, index),
                              _mm256_permutevar8x32_epi32(high, index),
                              _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7)));
}

// The same for 32-byte vectors, which takes permutes of dwords from both vectors and shifts.
KOVA_AVX2 __m256i keep_on_avx2(__m256i kept, const uint8_t* at, std::size_t step) {
    const std::size_t over = beyond(step, 32);
    const __m256i next = load_avx2(at + 32 + over);
    const std::size_t shift = step - over;
    // Dword k of the result is made of dwords q + k and q + k + 1 of kept and next in a row.
    const __m256i words = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                           _mm256_set1_epi32(static_cast<int>(shift / 4)));
    const __m256i low = dwords_avx2(kept, next, words);
    const __m256i high = dwords_avx2(kept, next, _mm256_add_epi32(words, _mm256_set1_epi32(1)));
    return _mm256_or_si256(
        _mm256_srl_epi32(low, _mm_cvtsi32_si128(static_cast<int>(shift % 4 * 8))),
        _mm256_sll_epi32(high, _mm_cvtsi32_si128(static_cast<int>(32 - shift % 4 * 8))));
}

__attribute__((target("avx2"))) std::size_t decode_interior_avx2(const uint8_t* packed,
                                                                 std::size_t end, uint8_t* track,
                                                                 std::size_t limit, std::size_t& in,
                                                                 std::size_t& out, uint8_t* saved) {
    constexpr std::size_t width = 32;
    std::size_t i = in;
    std::size_t o = out;
    if (i + width >= end || o + width > limit) {
        return 0;
    }
    __m256i kept = load_avx2(track + o);
    while (i + width < end) {
        const std::size_t copy = packed[i];
        if (!reads_inside(i, copy, end, width)) {
            break;
        }
        const std::size_t repeat = packed[i + 1 + copy];
        const std::size_t step = copy + repeat;
        if (!writes_inside(o, step, limit, width)) {
            break;
        }
        const __m256i value = _mm256_set1_epi8(static_cast<char>(packed[i + 2 + copy]));
        kept = keep_on_avx2(kept, track + o, step);
        copy_avx2(track + o, packed + i + 1, copy);
        fill_avx2(track + o + copy, value, repeat);
        i += 3 + copy;
        o += step;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(saved), kept);
    in = i;
    out = o;
    return width;
}

#undef KOVA_AVX512
#undef KOVA_AVX2
#endif

// Decodes from the start, the interior first when `interior` is given.
PackedDecode decode_from(std::span<const uint8_t> packed, std::span<uint8_t> track,
                         uint16_t track_bytes, InteriorDecoder interior) {
    const std::size_t limit = std::min<std::size_t>(track_bytes, track.size());
    const std::size_t end = packed.size();
    std::size_t out = 0;
    std::size_t in = 0;
    PackedDecode result;
    uint8_t kept[64];
    const std::size_t kept_bytes =
        interior != nullptr ? interior(packed.data(), end, track.data(), limit, in, out, kept) : 0;
    const std::size_t interior_out = out;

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
    // The bytes the interior's last pieces reached past what the data produced.
    for (std::size_t at = out; at < std::min(interior_out + kept_bytes, limit); ++at) {
        track[at] = kept[at - interior_out];
    }
    result.produced = static_cast<uint32_t>(out);
    result.consumed = static_cast<uint32_t>(in);
    return result;
}

template <InteriorDecoder interior>
PackedDecode decode_with(std::span<const uint8_t> packed, std::span<uint8_t> track,
                         uint16_t track_bytes) {
    return decode_from(packed, track, track_bytes, interior);
}

std::vector<NamedPackedDecoder> supported_decoders() {
    std::vector<NamedPackedDecoder> decoders = {{"exact", decode_packed_exact}};
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        decoders.push_back({"avx2", decode_with<decode_interior_avx2>});
    }
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi")) {
        decoders.push_back({"avx512", decode_with<decode_interior_avx512>});
    }
#endif
    return decoders;
}

}  // namespace

PackedDecode decode_packed(std::span<const uint8_t> packed, std::span<uint8_t> track,
                           uint16_t track_bytes) {
    static const PackedDecoder fastest = packed_decoders().back().decoder;
    return fastest(packed, track, track_bytes);
}

PackedDecode decode_packed_exact(std::span<const uint8_t> packed, std::span<uint8_t> track,
                                 uint16_t track_bytes) {
    return decode_from(packed, track, track_bytes, nullptr);
}

const std::vector<NamedPackedDecoder>& packed_decoders() {
    static const std::vector<NamedPackedDecoder> decoders = supported_decoders();
    return decoders;
}

}  // namespace kova
