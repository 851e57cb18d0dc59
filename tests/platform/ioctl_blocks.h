#pragma once
// The parameter blocks of the generic IOCTL for disks, as the tests of the disk services build
// them.

#include <cstdint>
#include <vector>

#include "platform/far_memory.h"
#include "platform/little_endian.h"

namespace kova::test {

// The track block of 41h and 61h.
inline std::vector<uint8_t> track_block(uint16_t head, uint16_t cylinder, uint16_t first,
                                        uint16_t count, FarAddress address = {0, 0x2000}) {
    std::vector<uint8_t> block(13, 0x00);
    put_le16(block, 1, head);
    put_le16(block, 3, cylinder);
    put_le16(block, 5, first);
    put_le16(block, 7, count);
    put_le16(block, 9, address.offset);
    put_le16(block, 11, address.segment);
    return block;
}

// A set device parameters block whose layout lists `sectors` (512 bytes each).
inline std::vector<uint8_t> layout_block(const std::vector<uint16_t>& sectors) {
    std::vector<uint8_t> block(0x28 + 4 * sectors.size(), 0x00);
    block[0] = 0x07;
    put_le16(block, 0x26, static_cast<uint16_t>(sectors.size()));
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        put_le16(block, 0x28 + 4 * i, sectors[i]);
        put_le16(block, 0x2A + 4 * i, 512);
    }
    return block;
}

}  // namespace kova::test
