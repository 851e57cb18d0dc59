// Decoding a 9,216-byte track from its packed form against memcpy of the same bytes, and the
// baselines memset and memcpy for fill and raw tracks.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>

#include "archive/archive_state.h"
#include "archive/packed_decoder.h"
#include "archive/packed_encoder.h"
#include "sample_tracks.h"

namespace {

std::vector<uint8_t> sample(const std::string& name) {
    for (kova::fuzz::SampleTrack& track : kova::fuzz::sample_tracks(9216)) {
        if (track.name == name) {
            return track.bytes;
        }
    }
    return {};
}

void memset_track(benchmark::State& state) {
    std::array<uint8_t, kova::max_track_bytes> track;
    for (auto _ : state) {
        std::memset(track.data(), 0xF6, track.size());
        benchmark::DoNotOptimize(track.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * track.size()));
}
BENCHMARK(memset_track);

void memcpy_track(benchmark::State& state) {
    const std::vector<uint8_t> source = sample("noise_9216");
    std::array<uint8_t, kova::max_track_bytes> track;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.data());
        std::memcpy(track.data(), source.data(), track.size());
        benchmark::DoNotOptimize(track.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * track.size()));
}
BENCHMARK(memcpy_track);

// The packed form of a sample track, decoded: "text" has short runs, "boot" long ones.
void decode_packed(benchmark::State& state, const std::string& name) {
    const std::vector<uint8_t> packed = kova::pack_track(sample(name));
    std::array<uint8_t, kova::max_track_bytes> track;
    for (auto _ : state) {
        benchmark::DoNotOptimize(packed.data());
        kova::decode_packed(packed, track, kova::max_track_bytes);
        benchmark::DoNotOptimize(track.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * track.size()));
}
BENCHMARK_CAPTURE(decode_packed, text, std::string("text_9216"));
BENCHMARK_CAPTURE(decode_packed, boot, std::string("boot_9216"));

}  // namespace
