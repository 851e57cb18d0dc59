#pragma once
// The packed encoder as it was first written: a shortest path over every byte of the track,
// each step hanging on the one before. PackedEncoder, which works over the places where runs of
// equal bytes begin and end, must give the same bytes on every track; tests and a fuzz target
// hold it to that.

#include <cstdint>
#include <span>
#include <vector>

namespace kova::test {

class ReferencePacker {
  public:
    // The shortest packed data that decodes to exactly `track`, ending at the end of both; of
    // equally short ones, the one whose copy runs end at the nearest of the cheapest places.
    // Valid until the next call.
    std::span<const uint8_t> pack(std::span<const uint8_t> track);

  private:
    // For each position i of the track: i and the fewest packed bytes that encode track[i..]
    // when the next run is a copy run, and the counts of the best copy and repeat run from there.
    std::vector<uint32_t> copy_total_;
    std::vector<uint8_t> copy_count_;
    std::vector<uint8_t> repeat_count_;
    // For each end j of a copy run: j and the fewest packed bytes from j on when a repeat run
    // follows, shifted up, with j itself below, so that the smallest key is the cheapest end,
    // and of equally cheap ends the nearest.
    std::vector<uint64_t> end_key_;
    std::vector<uint8_t> packed_;
};

// ReferencePacker::pack in a vector of its own.
std::vector<uint8_t> reference_pack(std::span<const uint8_t> track);

}  // namespace kova::test
