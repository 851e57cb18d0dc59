#pragma once
// The image checksum: the sum of every byte times its 1-based position in the image, mod 2^32.

#include <cstdint>
#include <span>

namespace kova {

// The contribution of `bytes`, whose first byte has weight position + 1; advances `position` by
// the length.
uint32_t checksum_add(uint32_t& position, std::span<const uint8_t> bytes);

// The contribution of `count` bytes that all hold `value`, as checksum_add of them gives it,
// without touching them; advances `position` by `count`.
uint32_t checksum_fill(uint32_t& position, uint8_t value, uint32_t count);

// The checksum of a whole image held in memory.
uint32_t image_checksum(std::span<const uint8_t> image);

}  // namespace kova
