#include "services/drive_access.h"

#include "platform/little_endian.h"
#include "run/diskette_state.h"
#include "run/kova.h"

namespace kova {
namespace {

// device_params, saved_device_params and track_io_block are laid out as disk.h describes.
constexpr std::size_t special_functions_offset = 0x00;
constexpr uint8_t current_parameters = 0x05;  // the medium's, all sectors alike
constexpr uint8_t layout_only = 0x07;         // set only the track layout, all sectors alike

// Lays out track_io_block for `request` and makes the track call `minor_code`. The special
// functions byte of the block stays 00h, as DOS requires.
int track_ioctl(Kova& kova, const TrackRequest& request, uint8_t minor_code) {
    DisketteState& state = kova.diskette;
    state.ioctl_drive = request.drive_index + 1;
    std::span<uint8_t> block = state.track_io_block;
    put_le16(block, 0x01, request.head);
    put_le16(block, 0x03, request.cylinder);
    put_le16(block, 0x05, static_cast<uint16_t>(request.first_sector - 1));
    put_le16(block, 0x07, request.sector_count);
    put_le16(block, 0x09, request.buffer.offset);
    put_le16(block, 0x0B, request.buffer.segment);
    return generic_ioctl(kova, minor_code, block);
}

}  // namespace

int read_sector(Kova& kova, uint16_t sector) {
    return read_sector_into(kova, sector, kova.diskette.boot_buffer);
}

int read_sector_into(Kova& kova, uint16_t sector, std::span<uint8_t, sector_bytes> buffer) {
    bool read = kova.platform.disk.absolute_read(kova.diskette.target_drive_index, sector, buffer);
    return read ? 0 : 1;
}

int write_sectors(Kova& kova, uint16_t first, std::span<const uint8_t> sectors) {
    bool written =
        kova.platform.disk.absolute_write(kova.diskette.target_drive_index, first, sectors);
    return written ? 0 : 1;
}

int generic_ioctl(Kova& kova, uint8_t minor_code, std::span<uint8_t> block) {
    DisketteState& state = kova.diskette;
    state.ioctl_failed = 1;
    // BX carries the drive number with BH = 0.
    uint8_t drive_number = static_cast<uint8_t>(state.ioctl_drive);
    if (kova.platform.disk.generic_ioctl(drive_number, ioctl_category_disk, minor_code, block,
                                         kova.far_memory)) {
        state.ioctl_failed = 0;
    }
    return state.ioctl_failed;
}

int get_medium_parameters(Kova& kova, uint8_t drive_index,
                          std::span<uint8_t, device_params_bytes> block) {
    kova.diskette.ioctl_drive = drive_index + 1;
    block[special_functions_offset] = current_parameters;
    return generic_ioctl(kova, ioctl_get_device_parameters, block);
}

int set_drive_geometry(Kova& kova, uint8_t drive_index, uint16_t sectors_per_track) {
    DisketteState& state = kova.diskette;
    if (get_medium_parameters(kova, drive_index, state.device_params) != 0) {
        return 1;
    }
    state.saved_device_params = state.device_params;
    put_le16(state.device_params, device_params_layout_count, sectors_per_track);
    state.device_params[special_functions_offset] = layout_only;
    return generic_ioctl(kova, ioctl_set_device_parameters, state.device_params);
}

int restore_drive_geometry(Kova& kova, uint8_t drive_index) {
    DisketteState& state = kova.diskette;
    state.ioctl_drive = drive_index + 1;
    state.saved_device_params[special_functions_offset] = layout_only;
    return generic_ioctl(kova, ioctl_set_device_parameters, state.saved_device_params);
}

int write_track(Kova& kova, const TrackRequest& request) {
    return track_ioctl(kova, request, ioctl_write_track);
}

int read_track(Kova& kova, const TrackRequest& request) {
    return track_ioctl(kova, request, ioctl_read_track);
}

int reset_disk(Kova& kova) {
    return kova.platform.disk.disk_reset() ? 0 : 1;
}

int change_diskette(Kova& kova) {
    return kova.platform.disk.change_diskette(kova.diskette.target_drive_index) ? 0 : 1;
}

uint8_t cmos_drive_type(Kova& kova, char letter) {
    uint8_t types = kova.platform.cmos.read_register(0x10);
    return letter == 'A' ? types >> 4 : types & 0x0F;
}

}  // namespace kova
