// Placeholder until the test drives land: every call fails as with no drive.
#include "test_disk.h"

namespace kova::test {

bool TestDisk::absolute_read(uint8_t, uint16_t, std::span<uint8_t, sector_bytes>) {
    return false;
}
bool TestDisk::absolute_write(uint8_t, uint16_t, std::span<const uint8_t, sector_bytes>) {
    return false;
}
bool TestDisk::generic_ioctl(uint8_t, uint8_t, uint8_t, std::span<uint8_t>, const FarMemory&) {
    return false;
}

}  // namespace kova::test
