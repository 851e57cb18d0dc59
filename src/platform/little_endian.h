#pragma once
// Little-endian fields inside byte records (parameter blocks, boot sectors, archive headers).
// The caller has checked that the field lies inside the bytes.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kova {

inline uint16_t get_le16(std::span<const uint8_t> bytes, std::size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline uint32_t get_le32(std::span<const uint8_t> bytes, std::size_t offset) {
    return uint32_t{get_le16(bytes, offset)} | uint32_t{get_le16(bytes, offset + 2)} << 16;
}

inline void put_le16(std::span<uint8_t> bytes, std::size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void put_le32(std::span<uint8_t> bytes, std::size_t offset, uint32_t value) {
    put_le16(bytes, offset, static_cast<uint16_t>(value));
    put_le16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace kova
