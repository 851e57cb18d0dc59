#pragma once
// The far addresses (segment:offset) of the program's buffers that are handed to the platform
// inside parameter blocks. Each buffer gets a fixed segment of its own in this table.

#include <cstdint>
#include <span>
#include <vector>

namespace kova {

struct FarAddress {
    uint16_t offset;
    uint16_t segment;
};

class FarMemory {
  public:
    // Gives `bytes` the segment `segment` (offset 0 is its first byte).
    void map(uint16_t segment, std::span<uint8_t> bytes);

    // The `length` bytes at `address`; an empty span when the segment is unknown or the range
    // does not lie inside its buffer (the caller fails its DOS call then).
    std::span<uint8_t> resolve(FarAddress address, std::size_t length) const;

  private:
    struct Region {
        uint16_t segment;
        std::span<uint8_t> bytes;
    };
    std::vector<Region> regions_;
};

}  // namespace kova
