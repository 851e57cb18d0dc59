#pragma once
// The drives of the tests: diskette images in memory with faults a test can inject, and a
// record of every disk call.

#include "platform/disk.h"

namespace kova::test {

class TestDisk : public DiskServices {
  public:
    bool absolute_read(uint8_t drive, uint16_t sector,
                       std::span<uint8_t, sector_bytes> buffer) override;
    bool absolute_write(uint8_t drive, uint16_t sector,
                        std::span<const uint8_t, sector_bytes> buffer) override;
    bool generic_ioctl(uint8_t drive_number, uint8_t category, uint8_t minor,
                       std::span<uint8_t> block, const FarMemory& memory) override;
};

}  // namespace kova::test
