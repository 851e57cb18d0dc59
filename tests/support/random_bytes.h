#pragma once
// Bytes without a pattern, the same for the same seed: content that no packing can shorten.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace kova::test {

inline std::vector<uint8_t> random_bytes(std::size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

}  // namespace kova::test
