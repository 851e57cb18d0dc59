#include "format/checksum_kernels.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kova {
namespace {

// The portable loop runs in blocks of 1,024 bytes: within a block the weights (0 to 1,023) and
// the bytes fit in signed 16 bits and the weighted sum in 31, so the inner loop is a dot product
// of two 16-bit arrays, which compilers turn into 16-bit multiply-adds (pmaddwd).
constexpr std::size_t block_bytes = 1024;

constexpr std::array<int16_t, block_bytes> block_weights = [] {
    std::array<int16_t, block_bytes> weights{};
    for (std::size_t i = 0; i < block_bytes; ++i) {
        weights[i] = static_cast<int16_t>(i);
    }
    return weights;
}();

ChecksumSums block_sums(const uint8_t* bytes) {
    uint32_t sum = 0;
    int32_t weighted = 0;
    for (std::size_t i = 0; i < block_bytes; ++i) {
        const int16_t byte = bytes[i];
        sum += bytes[i];
        weighted += byte * block_weights[i];
    }
    return {sum, static_cast<uint32_t>(weighted)};
}

// The sums of `groups` groups of `group_bytes` bytes each, from the sums of every group taken
// with weights counted from its own start (`inside`), the bytes' sum (`sum`), and the running
// prefix `prefix`: the sum over the groups of the byte sums of all groups before each.
// Group g's bytes weigh g * group_bytes more than inside counts them, and the sum over g of
// g * S_g is (groups - 1) * sum - prefix. Everything wraps modulo 2^32.
ChecksumSums combine(uint32_t inside, uint32_t sum, uint32_t prefix, std::size_t groups,
                     std::size_t group_bytes) {
    const auto count = static_cast<uint32_t>(groups);
    const uint32_t group_weighted = (count - 1) * sum - prefix;
    return {sum, inside + static_cast<uint32_t>(group_bytes) * group_weighted};
}

#if defined(__x86_64__)

#define KOVA_AVX2 __attribute__((target("avx2"), always_inline)) inline
#define KOVA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vnni"), always_inline)) inline

// The running sums of the 256-bit kernel, lane by lane.
struct Avx2Sums {
    __m256i inside;  // 32-bit lanes: the bytes times their weights in their group
    __m256i sums;    // 64-bit lanes: the bytes
    __m256i prefix;  // 64-bit lanes: for every group, the sums of the groups before it
};

KOVA_AVX2 void add_avx2_group(Avx2Sums& sums, const uint8_t* at) {
    const __m256i weights_low =
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i weights_high = _mm256_add_epi8(weights_low, _mm256_set1_epi8(32));
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    sums.prefix = _mm256_add_epi64(sums.prefix, sums.sums);
    sums.sums = _mm256_add_epi64(
        sums.sums, _mm256_add_epi64(_mm256_sad_epu8(low, zero), _mm256_sad_epu8(high, zero)));
    sums.inside = _mm256_add_epi32(sums.inside,
                                   _mm256_madd_epi16(_mm256_maddubs_epi16(low, weights_low), ones));
    sums.inside = _mm256_add_epi32(
        sums.inside, _mm256_madd_epi16(_mm256_maddubs_epi16(high, weights_high), ones));
}

KOVA_AVX2 uint32_t add_lanes_32(__m256i lanes) {
    const __m128i half =
        _mm_add_epi32(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    const __m128i quarter = _mm_add_epi32(half, _mm_unpackhi_epi64(half, half));
    return static_cast<uint32_t>(
        _mm_cvtsi128_si32(_mm_add_epi32(quarter, _mm_srli_epi64(quarter, 32))));
}

KOVA_AVX2 uint32_t add_lanes_64(__m256i lanes) {
    const __m128i half =
        _mm_add_epi64(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    return static_cast<uint32_t>(
        _mm_cvtsi128_si64(_mm_add_epi64(half, _mm_unpackhi_epi64(half, half))));
}

// 64 bytes at a time in groups of two 32-byte vectors: vpsadbw sums the bytes, vpmaddubsw
// multiplies them by their weights in the group (0 to 63, so no pair of products exceeds signed
// 16 bits) and vpmaddwd adds the pairs into 32-bit lanes, which wrap as the sum does. The tail
// is copied into a zeroed group.
__attribute__((target("avx2"))) ChecksumSums checksum_sums_avx2(const uint8_t* bytes,
                                                                std::size_t length) {
    constexpr std::size_t group = 64;
    Avx2Sums sums{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    const std::size_t whole = length / group;
    for (std::size_t g = 0; g < whole; ++g) {
        add_avx2_group(sums, bytes + g * group);
    }
    std::size_t groups = whole;
    if (const std::size_t rest = length % group; rest != 0) {
        alignas(32) uint8_t last[group] = {};
        __builtin_memcpy(last, bytes + whole * group, rest);
        add_avx2_group(sums, last);
        ++groups;
    }
    return combine(add_lanes_32(sums.inside), add_lanes_64(sums.sums), add_lanes_64(sums.prefix),
                   groups, group);
}

// The running sums of the 512-bit kernel: four multiply-add chains, so that each waits less
// for the one before.
struct Avx512Sums {
    __m512i inside[4];  // 32-bit lanes: the bytes times their weights in their group
    __m512i sums;       // 64-bit lanes: the bytes
    __m512i prefix;     // 64-bit lanes: for every group, the sums of the groups before it
};

KOVA_AVX512 void add_avx512_group(Avx512Sums& sums, __m512i low, __m512i high, int chain) {
    const __m512i weights_low = _mm512_set_epi8(
        63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
        40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
        17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i weights_high = _mm512_add_epi8(weights_low, _mm512_set1_epi8(64));
    const __m512i zero = _mm512_setzero_si512();
    sums.prefix = _mm512_add_epi64(sums.prefix, sums.sums);
    sums.sums = _mm512_add_epi64(
        sums.sums, _mm512_add_epi64(_mm512_sad_epu8(low, zero), _mm512_sad_epu8(high, zero)));
    sums.inside[chain] = _mm512_dpbusd_epi32(sums.inside[chain], low, weights_low);
    sums.inside[chain + 1] = _mm512_dpbusd_epi32(sums.inside[chain + 1], high, weights_high);
}

// The sum of the lanes modulo 2^32, of 32-bit lanes (step 1) or of the low halves of 64-bit
// lanes (step 2), which are their values modulo 2^32. Through memory: the reduction intrinsics
// draw a warning from the compiler's own header.
KOVA_AVX512 uint32_t add_lanes(__m512i lanes, std::size_t step) {
    alignas(64) uint32_t words[16];
    _mm512_store_si512(words, lanes);
    uint32_t total = 0;
    for (std::size_t i = 0; i < 16; i += step) {
        total += words[i];
    }
    return total;
}

// 128 bytes at a time in groups of two 64-byte vectors: vpsadbw sums the bytes and vpdpbusd
// multiplies them by their weights in the group (0 to 127, signed bytes) and adds each four
// products into a 32-bit lane, which wraps as the sum does. The tail is read with masked loads.
__attribute__((target("avx512f,avx512bw,avx512vnni"))) ChecksumSums checksum_sums_avx512vnni(
    const uint8_t* bytes, std::size_t length) {
    constexpr std::size_t group = 128;
    const __m512i zero = _mm512_setzero_si512();
    Avx512Sums sums{{zero, zero, zero, zero}, zero, zero};
    const std::size_t whole = length / group;
    std::size_t g = 0;
    for (; g + 2 <= whole; g += 2) {
        const uint8_t* at = bytes + g * group;
        add_avx512_group(sums, _mm512_loadu_si512(at), _mm512_loadu_si512(at + 64), 0);
        add_avx512_group(sums, _mm512_loadu_si512(at + 128), _mm512_loadu_si512(at + 192), 2);
    }
    for (; g < whole; ++g) {
        const uint8_t* at = bytes + g * group;
        add_avx512_group(sums, _mm512_loadu_si512(at), _mm512_loadu_si512(at + 64), 0);
    }
    std::size_t groups = whole;
    if (const std::size_t rest = length % group; rest != 0) {
        const uint8_t* at = bytes + whole * group;
        const auto first_bytes = [](std::size_t count) -> __mmask64 {
            return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
        };
        const __mmask64 high_mask = rest > 64 ? first_bytes(rest - 64) : 0;
        add_avx512_group(sums, _mm512_maskz_loadu_epi8(first_bytes(rest), at),
                         _mm512_maskz_loadu_epi8(high_mask, at + 64), 0);
        ++groups;
    }
    const __m512i inside = _mm512_add_epi32(_mm512_add_epi32(sums.inside[0], sums.inside[1]),
                                            _mm512_add_epi32(sums.inside[2], sums.inside[3]));
    return combine(add_lanes(inside, 1), add_lanes(sums.sums, 2), add_lanes(sums.prefix, 2), groups,
                   group);
}

#undef KOVA_AVX2
#undef KOVA_AVX512

#endif

std::vector<NamedChecksumKernel> supported_kernels() {
    std::vector<NamedChecksumKernel> kernels = {{"portable", checksum_sums_portable}};
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        kernels.push_back({"avx2", checksum_sums_avx2});
    }
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vnni")) {
        kernels.push_back({"avx512vnni", checksum_sums_avx512vnni});
    }
#endif
    return kernels;
}

}  // namespace

ChecksumSums checksum_sums_portable(const uint8_t* bytes, std::size_t length) {
    uint32_t sum = 0;
    uint32_t weighted = 0;
    std::size_t offset = 0;
    for (; offset + block_bytes <= length; offset += block_bytes) {
        const ChecksumSums block = block_sums(bytes + offset);
        sum += block.sum;
        weighted += static_cast<uint32_t>(offset) * block.sum + block.weighted;
    }
    for (; offset < length; ++offset) {
        sum += bytes[offset];
        weighted += static_cast<uint32_t>(offset) * bytes[offset];
    }
    return {sum, weighted};
}

const std::vector<NamedChecksumKernel>& checksum_kernels() {
    static const std::vector<NamedChecksumKernel> kernels = supported_kernels();
    return kernels;
}

}  // namespace kova
