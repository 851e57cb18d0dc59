#pragma once
// Tracks like those of real diskettes, for every track length of the seven formats: formatted
// and empty, a boot sector, text, incompressible data. Fuzz seeds and benchmarks start from them.

#include <cstdint>
#include <string>
#include <vector>

namespace kova::fuzz {

struct SampleTrack {
    std::string name;  // what it holds and its length, e.g. "text_9216"
    std::vector<uint8_t> bytes;
};

// The track lengths of the seven formats: 8, 9, 15 and 18 sectors of 512 bytes.
constexpr std::size_t sample_track_lengths[] = {4096, 4608, 7680, 9216};

// A track of `length` bytes of each kind: "empty" (00h), "formatted" (F6h), "boot" (a boot
// sector, then zeros), "text" (lines of text padded with blanks), "noise" (incompressible).
std::vector<SampleTrack> sample_tracks(std::size_t length);
// Every kind at every length.
std::vector<SampleTrack> sample_tracks();

}  // namespace kova::fuzz
