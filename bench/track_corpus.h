#pragma once
// Tracks of real diskettes for the benchmarks: every 9,216-byte track of the 1.44 Mbyte images
// in a directory, sorted into the kinds whose decoding costs differ.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kova::bench {

struct CorpusTrack {
    std::vector<uint8_t> bytes;   // the track
    std::vector<uint8_t> record;  // its record in its smallest form, as an archive holds it
};

// The tracks of every *.img of 1,474,560 bytes in `directory`, each kind in the order found:
// "fill" (one byte throughout), "raw" (stored as it is), and of the packed ones "boot" (the
// first track of an image), "text" (nine in ten bytes printable), "sparse" (half or more 00h or
// F6h) and "binary" (the rest). Identical tracks are kept once.
std::map<std::string, std::vector<CorpusTrack>> load_track_corpus(const std::string& directory);

// The corpus of $KOVA_BENCH_DIR/corpus, loaded once.
const std::map<std::string, std::vector<CorpusTrack>>& bench_corpus();

}  // namespace kova::bench
