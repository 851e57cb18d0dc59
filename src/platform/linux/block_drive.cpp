#include "platform/linux/block_drive.h"

#include <fcntl.h>
#include <linux/fd.h>
#include <linux/fs.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/linux/drive_types.h"
#include "platform/linux/whole_io.h"

namespace kova::linux_provider {

namespace {

constexpr std::size_t buffer_alignment = 4096;
// Right after a diskette change the floppy driver's check of the new diskette may fail to read
// its first block ("error 10 while reading block 0"), and the open then fails with ENXIO as for
// an empty drive, though a moment later it succeeds: the open is tried over about a second.
constexpr int floppy_open_attempts = 5;
constexpr std::chrono::milliseconds floppy_open_pause{250};

// The drive type the floppy driver reports for the device, if it is one of its own.
std::optional<uint8_t> reported_floppy_type(int fd) {
    floppy_drive_name name{};
    if (ioctl(fd, FDGETDRVTYP, name) != 0) {
        return std::nullopt;
    }
    name[sizeof name - 1] = '\0';
    return floppy_drive_type(name);
}

// The unit number (0 to 7) of a device of the floppy driver; nullopt for any other device.
std::optional<int> floppy_unit(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISBLK(info.st_mode) ||
        major(info.st_rdev) != FLOPPY_MAJOR) {
        return std::nullopt;
    }
    unsigned minor_number = minor(info.st_rdev);
    return static_cast<int>((minor_number & 3) | ((minor_number & 0x80) >> 5));
}

}  // namespace

BlockDrive::BlockDrive(std::string path, std::optional<uint8_t> type, const std::string& nvram_path,
                       Access access)
    : path_(std::move(path)), access_(access) {
    std::optional<int> unit = floppy_unit(path_);
    floppy_ = unit.has_value();
    // O_NONBLOCK lets the floppy driver open the device without a diskette in it.
    int query = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::optional<uint8_t> reported = query >= 0 ? reported_floppy_type(query) : std::nullopt;
    if (query >= 0) {
        ::close(query);
    }
    if (type) {
        type_ = *type;
    } else if (reported) {
        type_ = *reported;
    } else if (std::optional<uint8_t> cmos =
                   unit && *unit < 2 ? nvram_drive_type(*unit, nvram_path) : std::nullopt) {
        type_ = *cmos;  // the CMOS knows only the first two drives
    }
    load();
}

BlockDrive::~BlockDrive() {
    close();
}

void BlockDrive::close() {
    if (fd_ >= 0) {
        flush(FlushPoint::track_layout_set);
        ::close(fd_);
        fd_ = -1;
    }
    geometry_.reset();
    written_ = false;
}

void BlockDrive::let_go() {
    if (fd_ >= 0) {
        close();
        let_go_ = true;
    }
}

void BlockDrive::take_back() {
    if (let_go_) {
        load();
    }
}

std::optional<MediumGeometry> BlockDrive::medium() {
    take_back();
    return geometry_;
}

int BlockDrive::open_device(int flags) {
    for (int attempt = 1;; ++attempt) {
        int fd = open(path_.c_str(), flags);
        if (fd >= 0 || errno != ENXIO || !floppy_ || attempt == floppy_open_attempts) {
            return fd;
        }
        std::this_thread::sleep_for(floppy_open_pause);
    }
}

void BlockDrive::load() {
    close();
    let_go_ = false;
    read_only_ = access_ == Access::read_only;
    content_ = Content::no_medium;
    fd_ = read_only_ ? -1 : open_device(O_RDWR | O_DIRECT | O_CLOEXEC);
    if (fd_ < 0 && (read_only_ || errno == EROFS || errno == EACCES || errno == EPERM)) {
        fd_ = open_device(O_RDONLY | O_DIRECT | O_CLOEXEC);
        read_only_ = true;
    }
    if (fd_ < 0) {
        // The floppy driver says ENXIO for an empty drive and for a diskette it cannot read, the
        // SCSI disk driver (USB drives) ENOMEDIUM for an empty drive.
        open_error_ = errno;
        if (errno == ENXIO && floppy_) {
            content_ = Content::no_readable_diskette;
        } else if (errno != ENXIO && errno != ENOMEDIUM && errno != ENODEV) {
            content_ = Content::cannot_open;
        }
        return;
    }
    // Some kernels open a read-only device for writing and refuse only the writes.
    int read_only = 0;
    read_only_ = read_only_ || (ioctl(fd_, BLKROGET, &read_only) == 0 && read_only != 0);
    int logical_block = 0;
    if (ioctl(fd_, BLKSSZGET, &logical_block) == 0 && logical_block >= 512 &&
        logical_block <= static_cast<int>(buffer_alignment)) {
        block_bytes_ = static_cast<uint32_t>(logical_block);
    }
    geometry_ = read_geometry();
}

std::string BlockDrive::why_no_diskette() const {
    switch (content_) {
        case Content::diskette:
            return "";
        case Content::no_medium:
            return "no diskette in the drive";
        case Content::no_readable_diskette:
            return "no diskette in the drive, or one whose first block or format could not be read";
        case Content::cannot_open:
            return std::string("cannot be opened: ") + std::strerror(open_error_);
        case Content::unreadable:
            return "the diskette cannot be read";
        case Content::size_of_no_format:
            return "holds " + std::to_string(size_) + " bytes, the size of no diskette format";
    }
    return "";
}

std::string BlockDrive::why_empty() const {
    switch (content_) {
        case Content::diskette:
            return "";
        case Content::no_medium:
            return "no diskette in " + path_;
        case Content::no_readable_diskette:
            return "no diskette in " + path_ +
                   ", or one whose first block or format could not be read";
        case Content::unreadable:
            return "the diskette in " + path_ + " cannot be read";
        default:
            return path_ + " " + why_no_diskette();
    }
}

std::optional<MediumGeometry> BlockDrive::read_geometry() {
    // A loop device attached to nothing opens, but holds nothing.
    uint64_t size = 0;
    if (ioctl(fd_, BLKGETSIZE64, &size) == 0 && size == 0) {
        return std::nullopt;
    }
    // A first read lets the floppy driver detect the format of the diskette; a medium that cannot
    // be read at all is no diskette. A drive opened only to be read (a copy of a diskette) does
    // not stop at a first sector that fails: the rest of the first cylinder is tried, and the
    // copier reads the first sector again with its retries, or names it.
    content_ = Content::unreadable;
    if (!device_io(0, block_bytes_, false) &&
        (access_ != Access::read_only || !first_cylinder_readable())) {
        return std::nullopt;
    }
    content_ = Content::diskette;
    floppy_struct format{};
    if (ioctl(fd_, FDGETPRM, &format) == 0 && format.sect > 0 && format.head > 0 &&
        format.track > 0 && format.sect <= 0xFFFF && format.head <= 0xFFFF &&
        format.track <= 0xFFFF) {
        return MediumGeometry{static_cast<uint16_t>(format.track),
                              static_cast<uint16_t>(format.head),
                              static_cast<uint16_t>(format.sect)};
    }
    // The floppy driver knows the size only once it has detected the format.
    if (ioctl(fd_, BLKGETSIZE64, &size) != 0) {
        content_ = Content::unreadable;
        return std::nullopt;
    }
    std::optional<MediumGeometry> geometry = geometry_for_image_size(size);
    if (!geometry) {
        content_ = Content::size_of_no_format;
        size_ = size;
    }
    return geometry;
}

bool BlockDrive::first_cylinder_readable() {
    // Two heads of the most sectors a track of the formats has.
    constexpr uint32_t first_cylinder_sectors = 2 * 18;
    for (uint32_t block = 1; block * block_bytes_ < first_cylinder_sectors * 512; ++block) {
        if (device_io(uint64_t{block} * block_bytes_, block_bytes_, false)) {
            return true;
        }
    }
    return false;
}

bool BlockDrive::reserve_buffer(std::size_t bytes) {
    if (buffer_bytes_ < bytes) {
        void* memory = nullptr;
        if (posix_memalign(&memory, buffer_alignment, bytes) != 0) {
            return false;
        }
        buffer_.reset(static_cast<uint8_t*>(memory));
        buffer_bytes_ = bytes;
    }
    return true;
}

BlockDrive::Blocks BlockDrive::blocks_around(uint32_t first, std::size_t bytes) const {
    uint64_t start = uint64_t{first} * 512;
    uint64_t end = start + bytes;
    uint64_t aligned_start = start / block_bytes_ * block_bytes_;
    uint64_t aligned_end = (end + block_bytes_ - 1) / block_bytes_ * block_bytes_;
    return {aligned_start, static_cast<std::size_t>(aligned_end - aligned_start),
            static_cast<std::size_t>(start - aligned_start)};
}

bool BlockDrive::device_io(uint64_t offset, std::size_t bytes, bool write) {
    if (fd_ < 0 || !reserve_buffer(bytes)) {
        return false;
    }
    std::span<uint8_t> blocks(buffer_.get(), bytes);
    return write ? pwrite_whole(fd_, blocks, static_cast<off_t>(offset))
                 : pread_whole(fd_, blocks, static_cast<off_t>(offset));
}

bool BlockDrive::read_sectors(uint32_t first, std::span<uint8_t> buffer) {
    take_back();
    Blocks blocks = blocks_around(first, buffer.size());
    if (!device_io(blocks.offset, blocks.bytes, false)) {
        return false;
    }
    std::memcpy(buffer.data(), buffer_.get() + blocks.skip, buffer.size());
    return true;
}

bool BlockDrive::write_sectors(uint32_t first, std::span<const uint8_t> data) {
    take_back();
    if (read_only_) {
        return false;
    }
    Blocks blocks = blocks_around(first, data.size());
    // Sectors smaller than the device's blocks: the rest of the blocks is written back as it was.
    bool partial = blocks.skip != 0 || blocks.bytes != data.size();
    if ((partial && !device_io(blocks.offset, blocks.bytes, false)) ||
        !reserve_buffer(blocks.bytes)) {
        return false;
    }
    std::memcpy(buffer_.get() + blocks.skip, data.data(), data.size());
    written_ = true;
    errno = 0;
    if (!device_io(blocks.offset, blocks.bytes, true)) {
        write_error_ = errno != 0 ? std::strerror(errno) : "the device took less than was written";
        return false;
    }
    return true;
}

bool BlockDrive::flush(FlushPoint point) {
    if (fd_ < 0 || !written_) {
        return true;
    }
    // Direct I/O passes the page cache, but the device may still hold the data in its own
    // write cache: fdatasync makes it write them to the medium.
    bool synced = fdatasync(fd_) == 0;
    if (!synced) {
        write_error_ = std::strerror(errno);
    }
    if (point == FlushPoint::before_read) {
        // The floppy driver answers reads from its own track buffer, so the buffer is flushed
        // before a read-back; BLKFLSBUF needs CAP_SYS_ADMIN and is only tried.
        if (floppy_) {
            ioctl(fd_, FDFLUSH);
        }
        ioctl(fd_, BLKFLSBUF);
        written_ = false;
    }
    return synced;
}

}  // namespace kova::linux_provider
