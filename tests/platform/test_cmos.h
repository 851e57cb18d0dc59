#pragma once

#include <cstdint>
#include <vector>

#include "platform/cmos.h"

namespace kova::test {

// CMOS of the tests: register 10h (drive types) is settable; every register read is recorded.
class TestCmos : public Cmos {
  public:
    uint8_t drive_types = 0x40;  // A: 1.44 Mbyte, no B:
    std::vector<uint8_t> reads;

    uint8_t read_register(uint8_t index) override {
        reads.push_back(index);
        return index == 0x10 ? drive_types : 0x00;
    }
};

}  // namespace kova::test
