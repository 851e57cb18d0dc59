#pragma once
// The drives of the tests: the shared disk services over two drives that hold diskette images
// in memory, with one fault at a time that a test can inject, and a record of every disk call.

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/disk.h"
#include "platform/drive.h"
#include "platform/drive_disk_services.h"

namespace kova::test {

enum class FaultKind {
    none,
    no_diskette,     // the drive looks empty; its diskette stays in it for afterwards
    write_protect,   // every write to the drive fails
    sector_read,     // INT 25h of `sector` fails
    sector_write,    // INT 26h of sectors that take in `sector` fails, writing none of them
    track_write,     // write track (41h) at `cylinder`, `head` fails
    track_read,      // read track (61h) at `cylinder`, `head` fails
    get_parameters,  // get device parameters (60h) fails
    set_parameters,  // set device parameters (40h) fails
    disk_reset,      // the disk reset (INT 21h function 0Dh) fails; nothing reaches the media
};

struct DiskFault {
    FaultKind kind = FaultKind::none;
    uint8_t drive = 0;  // the drive it hits: 0 = A:, 1 = B:
    uint16_t sector = 0;
    uint16_t cylinder = 0;
    uint16_t head = 0;
    // For the failing calls: 0 fails every matching call until the fault is cleared; n fails
    // the next n matching calls only.
    int times = 0;
};

enum class DiskCallKind { absolute_read, absolute_write, ioctl, disk_reset };

struct DiskCall {
    DiskCallKind kind;
    uint8_t drive;  // AL for INT 25h and 26h (0 = A:), BL for the IOCTL (1 = A:), 0 for a reset
    uint16_t sector = 0;
    uint8_t category = 0;
    uint8_t minor = 0;
    std::vector<uint8_t> bytes;  // the IOCTL block as passed in, or the sectors written
    bool succeeded = false;
    // Whether everything written to the drive (to both, for a reset) was on its medium when the
    // call returned.
    bool synced = false;
};

class TestDisk : public DiskServices {
  public:
    // A 1.44M drive A: without a diskette and no drive B:, as the test CMOS reports by default.
    TestDisk();
    TestDisk(const TestDisk&) = delete;
    TestDisk& operator=(const TestDisk&) = delete;

    // The drive type of drive 0 (A:) or 1 (B:); 0 takes the drive away. The test CMOS is set
    // on its own.
    void set_drive_type(uint8_t drive, uint8_t type);

    // Puts `image` into the drive, replacing what was there. False, with nothing changed, when
    // its size is not that of one of the seven formats.
    bool insert(uint8_t drive, std::vector<uint8_t> image);
    // Takes the diskette out of the drive; nullopt when it was empty.
    std::optional<std::vector<uint8_t>> remove(uint8_t drive);
    // The diskette in the drive, to read back or to change in place; null when it is empty.
    std::vector<uint8_t>* image(uint8_t drive);

    // Called before every INT 25h of sector 0 (the identification), with the drive index: the
    // moment at which a scenario changes diskettes as the user would at a prompt.
    std::function<void(uint8_t drive)> on_boot_sector_read;

    // The one fault in effect, replacing any before it; a fault of n times clears itself after
    // its n-th failed call.
    void inject(DiskFault fault) { fault_ = fault; }
    void clear_fault() { fault_ = {}; }

    // Every call, in order, with its result.
    std::vector<DiskCall> calls;

    // Whether everything written to the diskette in `drive` has been put on the medium since:
    // a flush other than the one before a read, as an image file's fsync.
    bool synced(uint8_t drive) const { return !drives_.at(drive).unsynced_; }

    bool absolute_read(uint8_t drive, uint16_t sector,
                       std::span<uint8_t, sector_bytes> buffer) override;
    bool absolute_write(uint8_t drive, uint16_t sector, std::span<const uint8_t> sectors) override;
    bool generic_ioctl(uint8_t drive_number, uint8_t category, uint8_t minor,
                       std::span<uint8_t> block, const FarMemory& memory) override;
    bool disk_reset() override;
    // The test drives hold one diskette each.
    bool change_diskette(uint8_t drive) override { return services_.change_diskette(drive); }

  private:
    class MemoryDrive : public Drive {
      public:
        MemoryDrive(TestDisk& disk, uint8_t index, uint8_t type)
            : disk_(disk), index_(index), type_(type) {}
        uint8_t drive_type() override { return type_; }
        std::optional<MediumGeometry> medium() override;
        bool write_protected() override;
        bool read_sectors(uint32_t first, std::span<uint8_t> buffer) override;
        bool write_sectors(uint32_t first, std::span<const uint8_t> data) override;
        bool flush(FlushPoint point) override;
        void before_boot_sector_read() override;

        TestDisk& disk_;
        uint8_t index_;
        uint8_t type_;
        std::optional<std::vector<uint8_t>> image_;
        MediumGeometry geometry_{};
        bool unsynced_ = false;
    };

    // Adds `call`, made on drive index `call.drive`, to `calls`; `drive_field` is what the
    // record shows as its drive when that is not the index (the IOCTL's drive number).
    void record(DiskCall call, std::optional<uint8_t> drive_field = std::nullopt);
    bool has_fault(FaultKind kind, uint8_t drive) const;
    // Whether a call of `kind` on `drive`, at the fault's place when `at_place`, fails by the
    // fault; such a call counts against its `times`.
    bool fails(FaultKind kind, uint8_t drive, bool at_place);

    std::array<MemoryDrive, 2> drives_;
    DriveDiskServices services_;
    DiskFault fault_;
};

}  // namespace kova::test
