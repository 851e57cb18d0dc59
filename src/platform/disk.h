#pragma once
// DOS absolute disk read and write (INT 25h, INT 26h) and the generic IOCTL for block devices
// (INT 21h function 440Dh). DriveDiskServices (drive_disk_services.h) implements them over drives.

#include <cstdint>
#include <span>

#include "platform/far_memory.h"

namespace kova {

constexpr int sector_bytes = 512;

class DiskServices {
  public:
    virtual ~DiskServices() = default;

    // INT 25h, one sector: AL = drive (0 = A:, 1 = B:), DX = logical sector. True when the carry
    // came back clear and the sector is in `buffer`; false for any failure (no drive, no
    // diskette, unreadable sector, sector outside the medium).
    virtual bool absolute_read(uint8_t drive, uint16_t sector,
                               std::span<uint8_t, sector_bytes> buffer) = 0;

    // INT 26h, one sector from `buffer`. False for any failure (write protect included).
    virtual bool absolute_write(uint8_t drive, uint16_t sector,
                                std::span<const uint8_t, sector_bytes> buffer) = 0;

    // INT 21h function 440Dh: BL = `drive_number` (1 = A:, 2 = B:), CH = `category`, CL =
    // `minor`, DS:DX = `block`. Far addresses inside the block are resolved through `memory`.
    // True when the carry came back clear; false for an unknown drive, category or minor code, a
    // block too short for the call, an unresolvable address, or any failure of the drive.
    virtual bool generic_ioctl(uint8_t drive_number, uint8_t category, uint8_t minor,
                               std::span<uint8_t> block, const FarMemory& memory) = 0;
};

}  // namespace kova
