// The image checksum of one 9,216-byte track against a plain read of the same bytes (their sum),
// the least any pass over the track costs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>

#include "archive/checksum.h"
#include "sample_tracks.h"

namespace {

std::vector<uint8_t> noise_track() {
    for (kova::fuzz::SampleTrack& track : kova::fuzz::sample_tracks(9216)) {
        if (track.name.starts_with("noise")) {
            return track.bytes;
        }
    }
    return {};
}

void plain_read(benchmark::State& state) {
    const std::vector<uint8_t> track = noise_track();
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.data());
        uint32_t sum = std::accumulate(track.begin(), track.end(), uint32_t{0});
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * track.size()));
}
BENCHMARK(plain_read);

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
BENCHMARK(checksum_add);

}  // namespace
