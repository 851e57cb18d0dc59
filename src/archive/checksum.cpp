#include "archive/checksum.h"

#include <array>

namespace kova {
namespace {

// Bytes summed in one block. Within a block the weights (0 to block - 1) and the bytes fit in
// signed 16 bits and the weighted sum in 31, so the inner loop is a dot product of two 16-bit
// arrays, which compilers turn into 16-bit multiply-adds (pmaddwd) from -O2 on.
constexpr std::size_t block_bytes = 1024;

constexpr std::array<int16_t, block_bytes> block_weights = [] {
    std::array<int16_t, block_bytes> weights{};
    for (std::size_t i = 0; i < block_bytes; ++i) {
        weights[i] = static_cast<int16_t>(i);
    }
    return weights;
}();

struct BlockSums {
    uint32_t sum;       // the sum of the bytes
    uint32_t weighted;  // the sum of i * byte i, i counted from 0 in the block
};

BlockSums block_sums(const uint8_t* bytes) {
    uint32_t sum = 0;
    int32_t weighted = 0;
    for (std::size_t i = 0; i < block_bytes; ++i) {
        const int16_t byte = bytes[i];
        sum += bytes[i];
        weighted += byte * block_weights[i];
    }
    return {sum, static_cast<uint32_t>(weighted)};
}

}  // namespace

// Built twice, for the baseline processor and with AVX2, whose 32-byte multiply-adds take half the
// time; the loader picks the one the processor runs.
__attribute__((target_clones("avx2", "default"))) uint32_t checksum_add(
    uint32_t& position, std::span<const uint8_t> bytes) {
    // The sum of (position + 1 + i) * b[i] is (position + 1) * sum(b[i]) + sum(i * b[i]), and
    // over a block that starts at offset o, sum(i * b[i]) is o * (the block's sum) plus the
    // block's own weighted sum. Every step is a product or sum modulo 2^32, so the result is
    // exactly that of the byte-by-byte loop.
    uint32_t sum = 0;
    uint32_t weighted = 0;
    const std::size_t length = bytes.size();
    std::size_t offset = 0;
    for (; offset + block_bytes <= length; offset += block_bytes) {
        const BlockSums block = block_sums(bytes.data() + offset);
        sum += block.sum;
        weighted += static_cast<uint32_t>(offset) * block.sum + block.weighted;
    }
    for (; offset < length; ++offset) {
        sum += bytes[offset];
        weighted += static_cast<uint32_t>(offset) * bytes[offset];
    }
    const uint32_t part = (position + 1) * sum + weighted;
    position += static_cast<uint32_t>(length);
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
