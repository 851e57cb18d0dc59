#pragma once
// CMOS memory through I/O ports 70h (index) and 71h (data).

#include <cstdint>

namespace kova {

class Cmos {
  public:
    virtual ~Cmos() = default;

    // Writes `index` to port 70h and reads port 71h, with nothing in between. Cannot fail: a
    // machine without the register yields whatever the port returns.
    virtual uint8_t read_register(uint8_t index) = 0;
};

}  // namespace kova
