#pragma once
// DOS absolute disk read and write (INT 25h, INT 26h) and the generic IOCTL for block devices
// (INT 21h function 440Dh). DriveDiskServices (drive_disk_services.h) implements them over drives.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/far_memory.h"

namespace kova {

constexpr int sector_bytes = 512;

// The generic IOCTL for disk drives (category 08h) and the minor codes used of it.
constexpr uint8_t ioctl_category_disk = 0x08;
constexpr uint8_t ioctl_get_device_parameters = 0x60;
constexpr uint8_t ioctl_set_device_parameters = 0x40;
constexpr uint8_t ioctl_write_track = 0x41;
constexpr uint8_t ioctl_read_track = 0x61;

// The device parameter block of 60h and 40h: 00h special functions, 01h device type, 02h
// device attributes (16-bit), 04h cylinders (16-bit), 06h media type, 07h the BIOS parameter
// block (31 bytes), 26h track layout count (16-bit), 28h the layout entries {sector number,
// sector size} (16-bit each).
constexpr std::size_t device_params_bytes = 112;
constexpr std::size_t device_params_bpb = 0x07;
constexpr std::size_t device_params_layout_count = 0x26;

// Fields of a BIOS parameter block, from its first byte; a boot sector holds one at 0Bh.
constexpr std::size_t boot_sector_bpb = 0x0B;
constexpr std::size_t bpb_bytes = 31;
constexpr std::size_t bpb_total_sectors = 0x08;        // 16-bit; 0 when the large count holds it
constexpr std::size_t bpb_sectors_per_track = 0x0D;    // 16-bit
constexpr std::size_t bpb_heads = 0x0F;                // 16-bit
constexpr std::size_t bpb_large_total_sectors = 0x15;  // 32-bit
constexpr std::size_t device_params_layout_entries = 0x28;

// The track block of 41h and 61h, 13 bytes: 00h special functions (0), 01h head, 03h cylinder,
// 05h first sector as a 0-based index into the track layout, 07h number of sectors, 09h the
// transfer address, offset then segment (16-bit each).
constexpr std::size_t track_io_block_bytes = 13;

class DiskServices {
  public:
    virtual ~DiskServices() = default;

    // INT 25h, one sector: AL = drive (0 = A:, 1 = B:), DX = logical sector. True when the carry
    // came back clear and the sector is in `buffer`; false for any failure (no drive, no
    // diskette, unreadable sector, sector outside the medium).
    virtual bool absolute_read(uint8_t drive, uint16_t sector,
                               std::span<uint8_t, sector_bytes> buffer) = 0;

    // INT 26h: CX = `sectors.size() / 512` whole sectors from `sectors`, from logical sector
    // DX = `sector` on. False for any failure (write protect included, a count of 0, a size
    // that is not whole sectors, a sector past the medium), after which the sectors concerned
    // may hold anything.
    virtual bool absolute_write(uint8_t drive, uint16_t sector,
                                std::span<const uint8_t> sectors) = 0;

    // INT 21h function 440Dh: BL = `drive_number` (1 = A:, 2 = B:), CH = `category`, CL =
    // `minor`, DS:DX = `block`. Far addresses inside the block are resolved through `memory`.
    // True when the carry came back clear; false for an unknown drive, category or minor code, a
    // block too short for the call, an unresolvable address, or any failure of the drive.
    virtual bool generic_ioctl(uint8_t drive_number, uint8_t category, uint8_t minor,
                               std::span<uint8_t> block, const FarMemory& memory) = 0;

    // INT 21h function 0Dh, disk reset: everything written so far is put on the media of all
    // drives. DOS reports nothing; false here when a drive could not put its writes on its medium.
    virtual bool disk_reset() = 0;

    // A service of our own, for a drive that holds more than one diskette (a stack of blank
    // diskette images): puts another of its diskettes in place of the one in it, which the
    // identification refused, so that the next read of sector 0 sees it. False, with nothing
    // changed, when the drive holds no other diskette that was not refused since the user last
    // answered (the first read of sector 0 after an answer starts afresh), or holds only one.
    virtual bool change_diskette(uint8_t drive) = 0;
};

}  // namespace kova
