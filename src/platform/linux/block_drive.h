#pragma once
// A real drive behind a block device (`/dev/fd0`, a USB floppy drive, a loop device): every write
// goes to the medium and every read-back comes from it. The device is opened for direct I/O, and
// the drive's caches are flushed between writing and reading back.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/linux_drive.h"

namespace kova::linux_provider {

class BlockDrive : public LinuxDrive {
  public:
    // How the device is opened: for writing diskettes, or only to read them, which never opens
    // it for writing (closing a device opened for writing makes udev probe the medium again).
    enum class Access { read_write, read_only };

    // What the device held when it was last opened.
    enum class Content {
        diskette,              // a medium of a known geometry
        no_medium,             // the drive is empty (or the loop device is attached to nothing)
        no_readable_diskette,  // the floppy driver found no diskette, or could not read the
                               // first block or detect the format of the one it found
        cannot_open,           // the device refused to be opened for another reason (permissions)
        unreadable,            // its first sectors cannot be read
        size_of_no_format,     // a medium of a size that is none of the diskette formats
    };

    // `type` is the drive type given on the command line; without it the floppy driver's own
    // (FDGETDRVTYP), then for the floppy driver's devices the CMOS byte in `nvram_path`, else 4.
    BlockDrive(std::string path, std::optional<uint8_t> type,
               const std::string& nvram_path = "/dev/nvram", Access access = Access::read_write);
    ~BlockDrive() override;
    BlockDrive(const BlockDrive&) = delete;
    BlockDrive& operator=(const BlockDrive&) = delete;

    uint8_t drive_type() override { return type_; }
    // The floppy driver's detected format (FDGETPRM), for other devices the format of their
    // size; nullopt when there is no medium or it cannot be read.
    std::optional<MediumGeometry> medium() override;
    // The medium refused to be opened for writing (EROFS and the like), the device is read-only,
    // or it was opened only to be read; as the device was when it was last opened.
    bool write_protected() override { return read_only_; }
    bool read_sectors(uint32_t first, std::span<uint8_t> buffer) override;
    bool write_sectors(uint32_t first, std::span<const uint8_t> data) override;
    bool flush(FlushPoint point) override;
    // The diskette may have been changed: the device is opened afresh.
    void before_boot_sector_read() override { load(); }
    // Closes the device until the next use: the SCSI disk driver keeps a removable medium locked
    // in its drive while the device is open.
    void let_go() override;

    std::string diskette_path() const override { return path_; }
    // No diskette in the device, one that cannot be read, or a medium of no diskette's size.
    std::string why_empty() const override;
    std::string write_error() const override { return write_error_; }
    bool holds_no_medium() const override { return content_ == Content::no_medium; }

    Content content() const { return content_; }
    // Why the device holds no diskette, in words that follow its path ("no diskette in the
    // drive"); empty while it holds one.
    std::string why_no_diskette() const;

  private:
    void load();
    void close();
    // Opens the device again if it was let go.
    void take_back();
    // open(2) of the device, tried again for a moment where the floppy driver could not yet read
    // a diskette just put in.
    int open_device(int flags);
    std::optional<MediumGeometry> read_geometry();
    // Whether a block of the first cylinder behind the first one can be read.
    bool first_cylinder_readable();
    // The device blocks that hold `bytes` bytes from logical sector `first` on, and where in
    // them the sectors begin.
    struct Blocks {
        uint64_t offset;
        std::size_t bytes;
        std::size_t skip;
    };
    Blocks blocks_around(uint32_t first, std::size_t bytes) const;
    // Moves whole device blocks between the device and the aligned buffer.
    bool device_io(uint64_t offset, std::size_t bytes, bool write);
    // Makes the aligned buffer hold at least `bytes`; its content is lost when it grows.
    bool reserve_buffer(std::size_t bytes);

    std::string path_;
    Access access_;
    uint8_t type_ = drive_type_1440k;
    bool floppy_ = false;
    int fd_ = -1;
    bool let_go_ = false;  // closed while the program waits for the user
    std::optional<MediumGeometry> geometry_;
    Content content_ = Content::no_medium;
    int open_error_ = 0;  // errno of the failed open, for cannot_open
    std::string write_error_;
    uint64_t size_ = 0;  // of the medium, for size_of_no_format
    bool read_only_ = false;
    bool written_ = false;  // since the drive's caches were last flushed
    uint32_t block_bytes_ = 512;
    std::unique_ptr<uint8_t, decltype(&std::free)> buffer_{nullptr, &std::free};
    std::size_t buffer_bytes_ = 0;
};

}  // namespace kova::linux_provider
