// Decoding 9,216-byte tracks against memset and memcpy of the same bytes: the packed decoder
// alone, and whole records of each form read by read_track_record from an in-memory file.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "archive/archive_writer.h"
#include "archive/packed_decoder.h"
#include "archive/packed_encoder.h"
#include "archive/track_stream.h"
#include "run/archive_state.h"
#include "run/kova.h"
#include "sample_tracks.h"
#include "test_platform.h"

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

// read_track_record over a file of 160 records of the sample track `name`, one per iteration,
// as the transfer reads them.
void read_record(benchmark::State& state, const std::string& name) {
    const std::vector<uint8_t> record = kova::encode_track(sample(name));
    std::vector<uint8_t> file;
    for (int i = 0; i < 160; ++i) {
        file.insert(file.end(), record.begin(), record.end());
    }
    kova::test::TestPlatform test;
    test.dos.add_file("BENCH._01", file);
    kova::Platform platform = test.platform();
    auto kova = std::make_unique<kova::Kova>(platform);
    kova->diskette.track_bytes = kova::max_track_bytes;
    kova->archive.archive_fd = *test.dos.open_read("BENCH._01");
    int left = 0;
    for (auto _ : state) {
        if (left-- == 0) {
            state.PauseTiming();
            test.dos.seek(kova->archive.archive_fd, kova::SeekOrigin::start, 0);
            left = 159;
            state.ResumeTiming();
        }
        if (kova::read_track_record(*kova) != 0) {
            state.SkipWithError("the record could not be read");
            break;
        }
        benchmark::DoNotOptimize(kova->archive.track_buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kova::max_track_bytes));
    state.SetLabel(std::to_string(record.size()) + "-byte record");
}
BENCHMARK_CAPTURE(read_record, fill, std::string("formatted_9216"));
BENCHMARK_CAPTURE(read_record, packed_text, std::string("text_9216"));
BENCHMARK_CAPTURE(read_record, packed_boot, std::string("boot_9216"));
BENCHMARK_CAPTURE(read_record, raw, std::string("noise_9216"));

}  // namespace
