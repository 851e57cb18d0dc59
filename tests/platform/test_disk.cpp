#include "tests/platform/test_disk.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace kova::test {

TestDisk::TestDisk()
    : drives_{MemoryDrive(*this, 0, drive_type_1440k), MemoryDrive(*this, 1, drive_type_none)},
      services_(&drives_[0], &drives_[1]) {}

void TestDisk::set_drive_type(uint8_t drive, uint8_t type) {
    drives_.at(drive).type_ = type;
}

bool TestDisk::insert(uint8_t drive, std::vector<uint8_t> image) {
    std::optional<MediumGeometry> geometry = geometry_for_image_size(image.size());
    if (!geometry) {
        return false;
    }
    drives_.at(drive).geometry_ = *geometry;
    drives_.at(drive).image_ = std::move(image);
    return true;
}

std::optional<std::vector<uint8_t>> TestDisk::remove(uint8_t drive) {
    std::optional<std::vector<uint8_t>> image = std::move(drives_.at(drive).image_);
    drives_.at(drive).image_.reset();
    return image;
}

std::vector<uint8_t>* TestDisk::image(uint8_t drive) {
    std::optional<std::vector<uint8_t>>& image = drives_.at(drive).image_;
    return image ? &*image : nullptr;
}

bool TestDisk::has_fault(FaultKind kind, uint8_t drive) const {
    return fault_.kind == kind && fault_.drive == drive;
}

bool TestDisk::fails(FaultKind kind, uint8_t drive, bool at_place) {
    if (!has_fault(kind, drive) || !at_place) {
        return false;
    }
    if (fault_.times > 0 && --fault_.times == 0) {
        clear_fault();
    }
    return true;
}

void TestDisk::record(DiskCall call, std::optional<uint8_t> drive_field) {
    call.synced = call.drive < drives_.size() && !drives_[call.drive].unsynced_;
    call.drive = drive_field.value_or(call.drive);
    calls.push_back(std::move(call));
}

bool TestDisk::absolute_read(uint8_t drive, uint16_t sector,
                             std::span<uint8_t, sector_bytes> buffer) {
    bool succeeded = !fails(FaultKind::sector_read, drive, sector == fault_.sector) &&
                     services_.absolute_read(drive, sector, buffer);
    record({DiskCallKind::absolute_read, drive, sector, 0, 0, {}, succeeded});
    return succeeded;
}

bool TestDisk::absolute_write(uint8_t drive, uint16_t sector, std::span<const uint8_t> sectors) {
    std::vector<uint8_t> written(sectors.begin(), sectors.end());
    const bool at_place =
        fault_.sector >= sector && fault_.sector < sector + sectors.size() / sector_bytes;
    bool succeeded = !fails(FaultKind::sector_write, drive, at_place) &&
                     services_.absolute_write(drive, sector, sectors);
    record({DiskCallKind::absolute_write, drive, sector, 0, 0, std::move(written), succeeded});
    return succeeded;
}

bool TestDisk::generic_ioctl(uint8_t drive_number, uint8_t category, uint8_t minor,
                             std::span<uint8_t> block, const FarMemory& memory) {
    std::vector<uint8_t> passed(block.begin(), block.end());
    uint8_t drive = static_cast<uint8_t>(drive_number - 1);
    bool at_track = block.size() >= 5 && get_le16(block, 1) == fault_.head &&
                    get_le16(block, 3) == fault_.cylinder;
    bool faulted = false;
    switch (minor) {
        case ioctl_get_device_parameters:
            faulted = fails(FaultKind::get_parameters, drive, true);
            break;
        case ioctl_set_device_parameters:
            faulted = fails(FaultKind::set_parameters, drive, true);
            break;
        case ioctl_write_track:
            faulted = fails(FaultKind::track_write, drive, at_track);
            break;
        case ioctl_read_track:
            faulted = fails(FaultKind::track_read, drive, at_track);
            break;
    }
    bool succeeded =
        !faulted && services_.generic_ioctl(drive_number, category, minor, block, memory);
    record({DiskCallKind::ioctl, drive, 0, category, minor, std::move(passed), succeeded},
           drive_number);
    return succeeded;
}

bool TestDisk::disk_reset() {
    // The call names no drive, so the fault hits it whichever drive the fault names.
    bool succeeded = !fails(FaultKind::disk_reset, fault_.drive, true) && services_.disk_reset();
    const bool synced = !drives_[0].unsynced_ && !drives_[1].unsynced_;
    calls.push_back({DiskCallKind::disk_reset, 0, 0, 0, 0, {}, succeeded, synced});
    return succeeded;
}

std::optional<MediumGeometry> TestDisk::MemoryDrive::medium() {
    if (!image_ || disk_.has_fault(FaultKind::no_diskette, index_)) {
        return std::nullopt;
    }
    return geometry_;
}

bool TestDisk::MemoryDrive::write_protected() {
    return disk_.has_fault(FaultKind::write_protect, index_);
}

bool TestDisk::MemoryDrive::read_sectors(uint32_t first, std::span<uint8_t> buffer) {
    std::copy_n(image_->begin() + std::size_t{first} * sector_bytes, buffer.size(), buffer.begin());
    return true;
}

bool TestDisk::MemoryDrive::write_sectors(uint32_t first, std::span<const uint8_t> data) {
    std::copy(data.begin(), data.end(), image_->begin() + std::size_t{first} * sector_bytes);
    unsynced_ = true;
    return true;
}

bool TestDisk::MemoryDrive::flush(FlushPoint point) {
    if (point != FlushPoint::before_read) {
        unsynced_ = false;
    }
    return true;
}

void TestDisk::MemoryDrive::before_boot_sector_read() {
    if (disk_.on_boot_sector_read) {
        disk_.on_boot_sector_read(index_);
    }
}

}  // namespace kova::test
