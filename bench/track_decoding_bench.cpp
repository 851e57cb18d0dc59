// Decoding the tracks of real diskettes (bench/run cuts them from the demo's diskettes, images
// of real files and blanks made with mkfs.fat) against memcpy and memset of the same tracks.
// Every benchmark goes through all tracks of one kind in turn, so that the branch predictor
// cannot learn one track: the packed decoder alone, and whole records read by read_track_record
// from an archive file through the Linux file services.
//
//   memcpy_tracks/KIND    memcpy of each track into the track buffer (memset for "fill")
//   decode_packed/KIND    decode_packed of each packed track (the fastest decoder)
//   decode_packed/PATH/KIND    each decoder of packed_decoders() by name: exact (every run's
//                         bounds tested), avx2, avx512
//   walk_pairs/KIND       the chain of copy counts alone, a step a pair: where each pair starts
//                         hangs on the count before it, and on nothing else (a repeat run is
//                         always two bytes), so this is the least any decoder of the format pays
//   walk_runs/KIND        the same chain stepped once a run, copy and repeat runs in turn
//   read_record/KIND      read_track_record of each track's record from a file

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/track_corpus.h"
#include "format/packed_decoder.h"
#include "format/track_record.h"
#include "platform/linux/break_vectors.h"
#include "platform/linux/linux_dos.h"
#include "run/archive_state.h"
#include "run/diskette_state.h"
#include "run/kova.h"
#include "services/track_stream.h"
#include "tests/platform/linux/no_console.h"
#include "tests/platform/test_platform.h"

namespace {

using kova::bench::CorpusTrack;
using kova::test::NoConsole;

void baseline(benchmark::State& state, const std::vector<CorpusTrack>* tracks, bool fill) {
    std::array<uint8_t, kova::max_track_bytes> track;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& bytes = (*tracks)[next].bytes;
        if (fill) {
            std::memset(track.data(), bytes[0], track.size());
        } else {
            std::memcpy(track.data(), bytes.data(), track.size());
        }
        benchmark::DoNotOptimize(track.data());
        benchmark::ClobberMemory();
        next = next + 1 == tracks->size() ? 0 : next + 1;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * track.size()));
}

// The copy and repeat runs of well-formed packed data.
std::size_t run_count(const std::vector<uint8_t>& packed) {
    std::size_t runs = 0;
    for (std::size_t in = 0; in < packed.size(); ++runs) {
        in += runs % 2 == 0 ? 1 + packed[in] : 2;
    }
    return runs;
}

// The pairs of well-formed packed data, a step each: 3 bytes and the copy run's.
std::size_t pair_count(const std::vector<uint8_t>& packed) {
    std::size_t pairs = 0;
    for (std::size_t in = 0; in < packed.size(); ++pairs) {
        in += 3 + packed[in];
    }
    return pairs;
}

void decode(benchmark::State& state, const std::vector<CorpusTrack>* tracks,
            kova::PackedDecoder decoder) {
    std::vector<std::vector<uint8_t>> packed;
    std::size_t runs = 0;
    std::size_t pairs = 0;
    for (const CorpusTrack& track : *tracks) {
        packed.emplace_back(track.record.begin() + 5, track.record.end());
        runs += run_count(packed.back());
        pairs += pair_count(packed.back());
    }
    // Where each run starts depends on the count byte before it: the runs of a track are a
    // chain of dependent loads, whose length this shows.
    state.counters["runs_per_track"] = static_cast<double>(runs) / packed.size();
    state.counters["pairs_per_track"] = static_cast<double>(pairs) / packed.size();
    std::array<uint8_t, kova::max_track_bytes> track;
    std::size_t next = 0;
    for (auto _ : state) {
        decoder(packed[next], track, kova::max_track_bytes);
        benchmark::DoNotOptimize(track.data());
        benchmark::ClobberMemory();
        next = next + 1 == packed.size() ? 0 : next + 1;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * track.size()));
}

// Only the chain of counts followed, nothing stored, by `walk` (pair_count or run_count).
void walk(benchmark::State& state, const std::vector<CorpusTrack>* tracks,
          std::size_t (*walk)(const std::vector<uint8_t>&)) {
    std::vector<std::vector<uint8_t>> packed;
    for (const CorpusTrack& track : *tracks) {
        packed.emplace_back(track.record.begin() + 5, track.record.end());
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(walk(packed[next]));
        next = next + 1 == packed.size() ? 0 : next + 1;
    }
}

// read_track_record over a file of the kind's records (repeated up to 160 records at least),
// opened with the Linux DOS; at its end the file is read again from the start.
void read_record(benchmark::State& state, const std::vector<CorpusTrack>* tracks,
                 const std::string& kind) {
    const char* directory = std::getenv("KOVA_BENCH_DIR");
    const std::filesystem::path path =
        std::filesystem::path(directory != nullptr ? directory : "/tmp") /
        ("records-" + kind + ".bin");
    std::size_t records = 0;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        while (records < 160 || records % tracks->size() != 0) {
            const std::vector<uint8_t>& record = (*tracks)[records % tracks->size()].record;
            out.write(reinterpret_cast<const char*>(record.data()),
                      static_cast<std::streamsize>(record.size()));
            ++records;
        }
    }
    NoConsole console;
    kova::linux_provider::BreakVectors vectors;
    kova::linux_provider::OpenedFile opened;
    kova::linux_provider::LinuxDos dos(console, vectors, opened);
    kova::test::TestPlatform test;
    kova::Platform platform{dos, test.disk, test.video, test.keyboard, test.printer, test.cmos};
    auto kova = std::make_unique<kova::Kova>(platform);
    kova->diskette.track_bytes = kova::max_track_bytes;
    kova->archive.archive_fd = *dos.open_read(path.string());
    std::size_t left = records;
    for (auto _ : state) {
        if (left-- == 0) {
            dos.seek(kova->archive.archive_fd, kova::SeekOrigin::start, 0);
            left = records - 1;
        }
        if (kova::read_track_record(*kova) != 0) {
            state.SkipWithError("the record could not be read");
            break;
        }
        benchmark::DoNotOptimize(kova->archive.track_buffer.data());
    }
    dos.close(kova->archive.archive_fd);
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kova::max_track_bytes));
    state.SetLabel(std::to_string(tracks->size()) + " tracks");
}

const bool registered = [] {
    for (const auto& [kind, tracks] : kova::bench::bench_corpus()) {
        const bool packed = kind != "fill" && kind != "raw";
        benchmark::RegisterBenchmark(("memcpy_tracks/" + kind).c_str(), baseline, &tracks,
                                     kind == "fill");
        if (packed) {
            benchmark::RegisterBenchmark(("decode_packed/" + kind).c_str(), decode, &tracks,
                                         kova::decode_packed);
            for (const kova::NamedPackedDecoder& decoder : kova::packed_decoders()) {
                benchmark::RegisterBenchmark(
                    ("decode_packed/" + std::string(decoder.name) + "/" + kind).c_str(), decode,
                    &tracks, decoder.decoder);
            }
            benchmark::RegisterBenchmark(("walk_pairs/" + kind).c_str(), walk, &tracks, pair_count);
            benchmark::RegisterBenchmark(("walk_runs/" + kind).c_str(), walk, &tracks, run_count);
        }
        benchmark::RegisterBenchmark(("read_record/" + kind).c_str(), read_record, &tracks, kind);
    }
    return true;
}();

}  // namespace
