#include "archive/checksum.h"

namespace kova {

uint32_t checksum_add(uint32_t& position, std::span<const uint8_t> bytes) {
    // The sum of (position + 1 + i) * b[i] is (position + 1) * sum(b[i]) + sum(i * b[i]). Every
    // step is a 32-bit product or sum, so the wrap modulo 2^32 gives exactly the value of the
    // byte-by-byte loop, and two plain sums without a carried position vectorise.
    uint32_t sum = 0;
    uint32_t weighted = 0;
    const std::size_t length = bytes.size();
    for (std::size_t i = 0; i < length; ++i) {
        sum += bytes[i];
        weighted += static_cast<uint32_t>(i) * bytes[i];
    }
    const uint32_t part = (position + 1) * sum + weighted;
    position += static_cast<uint32_t>(length);
    return part;
}

uint32_t image_checksum(std::span<const uint8_t> image) {
    uint32_t position = 0;
    return checksum_add(position, image);
}

}  // namespace kova
