#include "format/checksum.h"

#include "format/checksum_kernels.h"

namespace kova {

uint32_t checksum_add(uint32_t& position, std::span<const uint8_t> bytes) {
    // The sum of (position + 1 + i) * b[i] is (position + 1) * sum(b[i]) + sum(i * b[i]). Every
    // step is a product or sum modulo 2^32, so the result is exactly that of the byte-by-byte
    // loop.
    static const ChecksumKernel kernel = checksum_kernels().back().kernel;
    const ChecksumSums sums = kernel(bytes.data(), bytes.size());
    const uint32_t part = (position + 1) * sums.sum + sums.weighted;
    position += static_cast<uint32_t>(bytes.size());
    return part;
}

uint32_t checksum_fill(uint32_t& position, uint8_t value, uint32_t count) {
    // value * ((position + 1) + ... + (position + count)) = value * (count * position + count *
    // (count + 1) / 2). The halving is done in 64 bits, where count * (count + 1) cannot wrap;
    // everything else wraps modulo 2^32 as the byte-by-byte sum does.
    const uint64_t wide = count;
    const auto triangle = static_cast<uint32_t>(wide * (wide + 1) / 2);
    const uint32_t part = value * (count * position + triangle);
    position += count;
    return part;
}

uint32_t image_checksum(std::span<const uint8_t> image) {
    uint32_t position = 0;
    return checksum_add(position, image);
}

}  // namespace kova
