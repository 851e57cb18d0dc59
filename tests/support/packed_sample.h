#pragma once
// The worked example of the packed form, for the tests of its readers.

#include <cstdint>
#include <vector>

namespace kova::test {

// 41h 42h 43h and 4,605 bytes of 00h, a whole 4,608-byte track, in 60 packed bytes.
inline std::vector<uint8_t> three_letters_and_zeros() {
    std::vector<uint8_t> packed = {0x03, 0x41, 0x42, 0x43, 0xFF, 0x00};
    for (int i = 0; i < 17; ++i) {
        packed.insert(packed.end(), {0x00, 0xFF, 0x00});
    }
    packed.insert(packed.end(), {0x00, 0x0F, 0x00});
    return packed;
}

}  // namespace kova::test
