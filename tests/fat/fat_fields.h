#pragma once
// The little-endian fields of FAT's structures, for the tests' own reader and placer of files,
// which take nothing of the program. A field past the end of its bytes throws.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace kova::test {

inline void check_field(std::size_t size, std::size_t at, std::size_t width) {
    if (at > size || size - at < width) {
        throw std::out_of_range("a field past the end of its bytes");
    }
}

inline unsigned le16(std::span<const uint8_t> bytes, std::size_t at) {
    check_field(bytes.size(), at, 2);
    return bytes[at] | bytes[at + 1] << 8;
}

inline uint32_t le32(std::span<const uint8_t> bytes, std::size_t at) {
    return le16(bytes, at) | uint32_t{le16(bytes, at + 2)} << 16;
}

inline void put_le16(std::span<uint8_t> bytes, std::size_t at, unsigned value) {
    check_field(bytes.size(), at, 2);
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void put_le32(std::span<uint8_t> bytes, std::size_t at, uint32_t value) {
    put_le16(bytes, at, value & 0xFFFF);
    put_le16(bytes, at + 2, value >> 16);
}

}  // namespace kova::test
