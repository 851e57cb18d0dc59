#pragma once
// Encoding a track in the packed form that packed_decoder.h decodes.

#include <cstdint>
#include <span>
#include <vector>

namespace kova {

// Packs tracks one after the other, keeping its work buffers from one track to the next.
class PackedEncoder {
  public:
    // The longest track pack takes: its positions and totals are worked on as 16-bit lanes.
    static constexpr std::size_t max_track = 30000;

    // The shortest packed data that decodes to exactly `track` (at most max_track bytes), ending
    // at the end of both. For a track of up to 9,216 bytes it is at most 9,216 + 2 x 37 bytes
    // long, far below 18,432. Valid until the next call.
    std::span<const uint8_t> pack(std::span<const uint8_t> track);

  private:
    // For each position i of the track: i and the fewest packed bytes that encode track[i..]
    // when the next run is a copy run (copy_total_) or a repeat run (repeat_total_), with room
    // before and behind for whole vectors.
    std::vector<uint16_t> copy_total_;
    std::vector<uint16_t> repeat_total_;
    // For each total: the nearest position seen so far whose repeat total it is.
    std::vector<uint16_t> nearest_end_;
    // Bit i: track[i] equals track[i + 1].
    std::vector<uint64_t> equal_next_;
    std::vector<uint8_t> packed_;
};

// The same as PackedEncoder::pack, in a vector of its own.
std::vector<uint8_t> pack_track(std::span<const uint8_t> track);

// Whether packed data can be shorter than `track` by three bytes or more, which a packed record
// needs to be smaller than a raw one; false is certain, true only possible. A repeat run of L
// equal bytes saves at most L - 3 bytes against copying them: it takes two bytes, and the count
// of the copy run before it one more.
bool packing_may_save(std::span<const uint8_t> track);

}  // namespace kova
