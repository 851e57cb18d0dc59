// Encoding the tracks of real diskettes as pack does, each benchmark going through all tracks
// of one kind in turn (the corpus bench/run cuts from real diskettes, as for decoding):
//
//   pack_track/KIND     the shortest packed form of each track, with the encoder's buffers kept;
//                       before it is timed, every track is checked to pack byte for byte as
//                       the reference does (the benchmark fails otherwise)
//   pack_track_reference/KIND   the same by the per-byte shortest path the tests keep as the
//                       reference, which pack ran before
//   encode_track/KIND   the smallest record of each track: for "raw" tracks mostly the quick
//                       look for runs that stores them raw without packing them
//
// These figures are what bounds pack on one processor.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/track_corpus.h"
#include "format/archive_writer.h"
#include "format/packed_encoder.h"
#include "tests/reference/reference_packer.h"

namespace {

using kova::bench::CorpusTrack;

void pack(benchmark::State& state, const std::vector<CorpusTrack>* tracks) {
    kova::PackedEncoder encoder;
    for (const CorpusTrack& track : *tracks) {
        const std::span<const uint8_t> packed = encoder.pack(track.bytes);
        if (std::vector<uint8_t>(packed.begin(), packed.end()) !=
            kova::test::reference_pack(track.bytes)) {
            state.SkipWithError("a track packs otherwise than by the reference");
            return;
        }
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(encoder.pack((*tracks)[next].bytes).data());
        next = next + 1 == tracks->size() ? 0 : next + 1;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (*tracks)[0].bytes.size()));
}

void pack_reference(benchmark::State& state, const std::vector<CorpusTrack>* tracks) {
    kova::test::ReferencePacker packer;
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(packer.pack((*tracks)[next].bytes).data());
        next = next + 1 == tracks->size() ? 0 : next + 1;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (*tracks)[0].bytes.size()));
}

void encode(benchmark::State& state, const std::vector<CorpusTrack>* tracks) {
    kova::ArchiveEncoder encoder;
    std::vector<uint8_t> record;
    std::size_t next = 0;
    for (auto _ : state) {
        record.clear();
        encoder.append_track(record, (*tracks)[next].bytes);
        benchmark::DoNotOptimize(record.data());
        next = next + 1 == tracks->size() ? 0 : next + 1;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (*tracks)[0].bytes.size()));
}

const bool registered = [] {
    for (const auto& [kind, tracks] : kova::bench::bench_corpus()) {
        if (kind != "fill" && kind != "raw") {
            benchmark::RegisterBenchmark(("pack_track/" + kind).c_str(), pack, &tracks);
            benchmark::RegisterBenchmark(("pack_track_reference/" + kind).c_str(), pack_reference,
                                         &tracks);
        }
        benchmark::RegisterBenchmark(("encode_track/" + kind).c_str(), encode, &tracks);
    }
    return true;
}();

}  // namespace
