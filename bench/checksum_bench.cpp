// The image checksum of one 9,216-byte track against the fastest plain sum of the same bytes
// this machine can do: vpsadbw over the widest vectors the processor has, four sums in flight.
// Each of the checksum's kernels is set beside the plain sum of its own instruction set.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "format/checksum.h"
#include "format/checksum_kernels.h"
#include "tests/support/sample_tracks.h"

namespace {

std::vector<uint8_t> noise_track() {
    for (kova::fuzz::SampleTrack& track : kova::fuzz::sample_tracks(9216)) {
        if (track.name.starts_with("noise")) {
            return track.bytes;
        }
    }
    return {};
}

// The plain sums of the bytes; the length is a multiple of 256.
uint64_t plain_sum_portable(const uint8_t* bytes, std::size_t length) {
    // Eight bytes at a time, their pairs added in 16-bit fields of a 64-bit word.
    uint64_t total = 0;
    for (std::size_t at = 0; at < length; at += 256) {
        uint64_t fields = 0;
        for (std::size_t i = 0; i < 256; i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes + at + i, 8);
            fields += (word & 0x00FF00FF00FF00FFull) + ((word >> 8) & 0x00FF00FF00FF00FFull);
        }
        total += (fields * 0x0001000100010001ull) >> 48;
    }
    return total;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) uint64_t plain_sum_avx2(const uint8_t* bytes, std::size_t length) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums[4] = {zero, zero, zero, zero};
    for (std::size_t at = 0; at < length; at += 128) {
        for (int i = 0; i < 4; ++i) {
            const __m256i v =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 32 * i));
            sums[i] = _mm256_add_epi64(sums[i], _mm256_sad_epu8(v, zero));
        }
    }
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(lanes),
        _mm256_add_epi64(_mm256_add_epi64(sums[0], sums[1]), _mm256_add_epi64(sums[2], sums[3])));
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

__attribute__((target("avx512f,avx512bw"))) uint64_t plain_sum_avx512(const uint8_t* bytes,
                                                                      std::size_t length) {
    const __m512i zero = _mm512_setzero_si512();
    __m512i sums[4] = {zero, zero, zero, zero};
    for (std::size_t at = 0; at < length; at += 256) {
        for (int i = 0; i < 4; ++i) {
            sums[i] = _mm512_add_epi64(
                sums[i], _mm512_sad_epu8(_mm512_loadu_si512(bytes + at + 64 * i), zero));
        }
    }
    alignas(64) uint64_t lanes[8];
    _mm512_store_si512(lanes, _mm512_add_epi64(_mm512_add_epi64(sums[0], sums[1]),
                                               _mm512_add_epi64(sums[2], sums[3])));
    uint64_t total = 0;
    for (uint64_t lane : lanes) {
        total += lane;
    }
    return total;
}
#endif

using PlainSum = uint64_t (*)(const uint8_t*, std::size_t);

// The plain sum of the same instruction set as the checksum kernel `name`.
PlainSum plain_sum_for(const std::string& name) {
#if defined(__x86_64__)
    if (name == "avx2") {
        return plain_sum_avx2;
    }
    if (name == "avx512vnni") {
        return plain_sum_avx512;
    }
#endif
    return plain_sum_portable;
}

void plain_read(benchmark::State& state, PlainSum sum) {
    const std::vector<uint8_t> track = noise_track();
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.data());
        benchmark::DoNotOptimize(sum(track.data(), track.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * track.size()));
}

void kernel_sums(benchmark::State& state, kova::ChecksumKernel kernel) {
    const std::vector<uint8_t> track = noise_track();
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.data());
        benchmark::DoNotOptimize(kernel(track.data(), track.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * track.size()));
}

void checksum_add(benchmark::State& state) {
    const std::vector<uint8_t> track = noise_track();
    uint32_t position = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.data());
        uint32_t part = kova::checksum_add(position, track);
        benchmark::DoNotOptimize(part);
        // Stay within one 1.44 Mbyte image, as the transfer does.
        position %= 1474560;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * track.size()));
}

// checksum_add (the kernel the processor gets) and plain_read (the plain sum of the same
// instruction set), then every kernel and plain sum by name: kernel/NAME and plain_read/NAME.
const bool registered = [] {
    const auto& kernels = kova::checksum_kernels();
    benchmark::RegisterBenchmark("checksum_add", checksum_add);
    benchmark::RegisterBenchmark("plain_read", plain_read, plain_sum_for(kernels.back().name));
    for (const kova::NamedChecksumKernel& kernel : kernels) {
        benchmark::RegisterBenchmark((std::string("kernel/") + kernel.name).c_str(), kernel_sums,
                                     kernel.kernel);
        benchmark::RegisterBenchmark((std::string("plain_read/") + kernel.name).c_str(), plain_read,
                                     plain_sum_for(kernel.name));
    }
    return true;
}();

}  // namespace
