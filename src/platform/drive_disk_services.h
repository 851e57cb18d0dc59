#pragma once
// The DOS disk services (INT 25h, INT 26h and the generic IOCTL for block devices, category
// 08h) over the drives A: and B:, behaving as a real drive does: a request outside the medium,
// through a track layout that does not fit it, to an empty drive, or for a medium the drive
// type cannot read fails as DOS would report it, with the carry set.

#include <array>
#include <vector>

#include "platform/disk.h"
#include "platform/drive.h"

namespace kova {

class DriveDiskServices : public DiskServices {
  public:
    // `a` and `b` stand in drives A: and B:; null for a drive that is not there. The drives are
    // not owned and must outlive the services.
    DriveDiskServices(Drive* a, Drive* b);

    bool absolute_read(uint8_t drive, uint16_t sector,
                       std::span<uint8_t, sector_bytes> buffer) override;
    bool absolute_write(uint8_t drive, uint16_t sector, std::span<const uint8_t> sectors) override;

    // Minor codes 60h (get device parameters: only with special functions bit 0 set, the
    // parameters of the medium in the drive; the BIOS parameter block comes from its boot
    // sector, but for the geometry, which is the medium's own), 40h (set device parameters: only
    // the track layout is taken; a count of 0 stands for the medium's own layout of sectors 1 to
    // N), 41h (write track) and 61h (read track).
    bool generic_ioctl(uint8_t drive_number, uint8_t category, uint8_t minor,
                       std::span<uint8_t> block, const FarMemory& memory) override;
    bool disk_reset() override;
    bool change_diskette(uint8_t drive) override;

  private:
    struct LayoutEntry {
        uint16_t sector;  // 1-based number on the track
        uint16_t bytes;
    };

    Drive* drive_at(uint8_t index);
    bool get_device_parameters(Drive& drive, std::span<uint8_t> block);
    bool set_device_parameters(Drive& drive, uint8_t index, std::span<const uint8_t> block);
    bool read_or_write_track(Drive& drive, uint8_t index, std::span<const uint8_t> block,
                             const FarMemory& memory, bool write);

    std::array<Drive*, 2> drives_;
    // The track layout last set for each drive; empty until then.
    std::array<std::vector<LayoutEntry>, 2> layouts_;
};

}  // namespace kova
