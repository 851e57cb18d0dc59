#include "platform/drive_disk_services.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace kova {
namespace {

// Within the device parameter block (disk.h).
constexpr std::size_t device_type_offset = 0x01;
constexpr std::size_t attributes_offset = 0x02;
constexpr std::size_t cylinders_offset = 0x04;
constexpr std::size_t media_type_offset = 0x06;
constexpr uint8_t current_medium_bit = 0x01;

// The boot sector's parameters from bytes per sector (0Bh) to the large sector count, 25 bytes;
// the block's BIOS parameter block has 6 reserved bytes more.
constexpr std::size_t boot_bpb_bytes = 25;

std::optional<MediumGeometry> readable_medium(Drive& drive) {
    std::optional<MediumGeometry> medium = drive.medium();
    if (!medium || !drive_reads_medium(drive.drive_type(), *medium)) {
        return std::nullopt;
    }
    return medium;
}

bool read_from_medium(Drive& drive, uint32_t first, std::span<uint8_t> buffer) {
    return drive.flush(FlushPoint::before_read) && drive.read_sectors(first, buffer);
}

// DOS's device type and the drive's own cylinder count, by CMOS drive type.
uint8_t dos_device_type(uint8_t drive_type) {
    switch (drive_type) {
        case drive_type_360k:
            return 0;
        case drive_type_1200k:
            return 1;
        case drive_type_720k:
            return 2;
        default:
            return 7;  // "other", which DOS reports for 1.44M drives
    }
}

}  // namespace

DriveDiskServices::DriveDiskServices(Drive* a, Drive* b) : drives_{a, b} {}

Drive* DriveDiskServices::drive_at(uint8_t index) {
    if (index >= drives_.size() || drives_[index] == nullptr ||
        drives_[index]->drive_type() == drive_type_none) {
        return nullptr;
    }
    return drives_[index];
}

bool DriveDiskServices::absolute_read(uint8_t drive_index, uint16_t sector,
                                      std::span<uint8_t, sector_bytes> buffer) {
    Drive* drive = drive_at(drive_index);
    if (drive == nullptr) {
        return false;
    }
    if (sector == 0) {
        drive->before_boot_sector_read();
    }
    std::optional<MediumGeometry> medium = readable_medium(*drive);
    if (!medium || sector >= medium->total_sectors()) {
        return false;
    }
    return read_from_medium(*drive, sector, buffer);
}

bool DriveDiskServices::absolute_write(uint8_t drive_index, uint16_t sector,
                                       std::span<const uint8_t> sectors) {
    Drive* drive = drive_at(drive_index);
    if (drive == nullptr || sectors.empty() || sectors.size() % sector_bytes != 0) {
        return false;
    }
    std::optional<MediumGeometry> medium = readable_medium(*drive);
    const std::size_t count = sectors.size() / sector_bytes;
    if (!medium || sector + count > medium->total_sectors() || drive->write_protected()) {
        return false;
    }
    return drive->write_sectors(sector, sectors) && drive->flush(FlushPoint::after_sector_write);
}

bool DriveDiskServices::generic_ioctl(uint8_t drive_number, uint8_t category, uint8_t minor,
                                      std::span<uint8_t> block, const FarMemory& memory) {
    // Drive number 0 (the default drive) is not known here.
    if (category != ioctl_category_disk || drive_number == 0) {
        return false;
    }
    uint8_t index = drive_number - 1;
    Drive* drive = drive_at(index);
    if (drive == nullptr) {
        return false;
    }
    switch (minor) {
        case ioctl_get_device_parameters:
            return get_device_parameters(*drive, block);
        case ioctl_set_device_parameters:
            return set_device_parameters(*drive, index, block);
        case ioctl_write_track:
            return read_or_write_track(*drive, index, block, memory, true);
        case ioctl_read_track:
            return read_or_write_track(*drive, index, block, memory, false);
        default:
            return false;
    }
}

bool DriveDiskServices::disk_reset() {
    bool all_on_media = true;
    for (uint8_t index = 0; index < drives_.size(); ++index) {
        if (Drive* drive = drive_at(index); drive != nullptr) {
            all_on_media = drive->flush(FlushPoint::disk_reset) && all_on_media;
        }
    }
    return all_on_media;
}

bool DriveDiskServices::change_diskette(uint8_t drive_index) {
    Drive* drive = drive_at(drive_index);
    return drive != nullptr && drive->change_diskette();
}

bool DriveDiskServices::get_device_parameters(Drive& drive, std::span<uint8_t> block) {
    // The drive's default parameters are not known here, only the medium's.
    if (block.size() < device_params_layout_count || (block[0] & current_medium_bit) == 0) {
        return false;
    }
    std::optional<MediumGeometry> medium = readable_medium(drive);
    if (!medium) {
        return false;
    }
    std::array<uint8_t, sector_bytes> boot{};
    if (!read_from_medium(drive, 0, boot)) {
        return false;
    }
    uint8_t type = drive.drive_type();
    block[device_type_offset] = dos_device_type(type);
    // Every drive but the 360K one has a change line.
    put_le16(block, attributes_offset, type == drive_type_360k ? 0x0000 : 0x0002);
    put_le16(block, cylinders_offset, type == drive_type_360k ? 40 : 80);
    // A 1.2M drive tells a 40-cylinder medium by media type 1.
    block[media_type_offset] = type == drive_type_1200k && medium->cylinders == 40 ? 1 : 0;
    std::fill_n(block.begin() + device_params_bpb, bpb_bytes, 0);
    std::copy_n(boot.begin() + boot_sector_bpb, boot_bpb_bytes, block.begin() + device_params_bpb);
    // The drive knows the medium's shape better than a boot sector can claim it: an image
    // file's size, the floppy driver's detected format.
    std::span<uint8_t> bpb = block.subspan(device_params_bpb, bpb_bytes);
    const uint32_t total = medium->total_sectors();
    put_le16(bpb, bpb_total_sectors, total <= 0xFFFF ? static_cast<uint16_t>(total) : 0);
    put_le16(bpb, bpb_sectors_per_track, medium->sectors_per_track);
    put_le16(bpb, bpb_heads, medium->heads);
    put_le32(bpb, bpb_large_total_sectors, total <= 0xFFFF ? 0 : total);
    return true;
}

bool DriveDiskServices::set_device_parameters(Drive& drive, uint8_t index,
                                              std::span<const uint8_t> block) {
    if (block.size() < device_params_layout_entries) {
        return false;
    }
    std::size_t count = get_le16(block, device_params_layout_count);
    if (count > (block.size() - device_params_layout_entries) / 4) {
        return false;
    }
    // The layout is taken as it is; whether it fits the medium shows when a track is moved
    // through it, as with a real driver.
    std::vector<LayoutEntry>& layout = layouts_[index];
    layout.clear();
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t entry = device_params_layout_entries + i * 4;
        layout.push_back({get_le16(block, entry), get_le16(block, entry + 2)});
    }
    return drive.flush(FlushPoint::track_layout_set);
}

bool DriveDiskServices::read_or_write_track(Drive& drive, uint8_t index,
                                            std::span<const uint8_t> block, const FarMemory& memory,
                                            bool write) {
    if (block.size() < track_io_block_bytes || block[0] != 0) {
        return false;
    }
    uint16_t head = get_le16(block, 1);
    uint16_t cylinder = get_le16(block, 3);
    uint32_t first = get_le16(block, 5);
    uint32_t count = get_le16(block, 7);
    FarAddress address{get_le16(block, 9), get_le16(block, 11)};

    std::optional<MediumGeometry> medium = readable_medium(drive);
    if (!medium || cylinder >= medium->cylinders || head >= medium->heads || count == 0) {
        return false;
    }
    std::vector<LayoutEntry> layout = layouts_[index];
    if (layout.empty()) {
        for (uint16_t sector = 1; sector <= medium->sectors_per_track; ++sector) {
            layout.push_back({sector, sector_bytes});
        }
    }
    if (first + count > layout.size()) {
        return false;
    }
    std::span<uint8_t> buffer = memory.resolve(address, std::size_t{count} * sector_bytes);
    if (buffer.empty() || (write && drive.write_protected())) {
        return false;
    }
    // Every sector must be on the track before any is moved ("sector not found").
    for (uint32_t i = first; i < first + count; ++i) {
        const LayoutEntry& entry = layout[i];
        if (entry.bytes != sector_bytes || entry.sector < 1 ||
            entry.sector > medium->sectors_per_track) {
            return false;
        }
    }
    if (!write && !drive.flush(FlushPoint::before_read)) {
        return false;
    }
    uint32_t track_start = (uint32_t{cylinder} * medium->heads + head) * medium->sectors_per_track;
    // Neighbouring sectors go to the drive in one request, so the usual layout moves the whole
    // track at once.
    for (uint32_t i = 0; i < count;) {
        uint32_t run = 1;
        while (i + run < count &&
               layout[first + i + run].sector == layout[first + i + run - 1].sector + 1) {
            ++run;
        }
        uint32_t lba = track_start + layout[first + i].sector - 1;
        std::span<uint8_t> part =
            buffer.subspan(std::size_t{i} * sector_bytes, std::size_t{run} * sector_bytes);
        bool moved = write ? drive.write_sectors(lba, part) : drive.read_sectors(lba, part);
        if (!moved) {
            return false;
        }
        i += run;
    }
    return true;
}

}  // namespace kova
