#pragma once
// The program's only ways of touching the target drive: sectors, track layout, whole tracks, and
// the drive types of the CMOS. Each returns 0 for success and 1 for failure; none retries or
// shows anything.

#include <cstdint>
#include <span>

#include "platform/disk.h"
#include "platform/far_memory.h"

namespace kova {

struct Kova;

// One track of a drive to be written or read whole, and the buffer it goes from or to.
struct TrackRequest {
    uint16_t drive_index;  // 0 = A:, 1 = B:
    uint16_t head;
    uint16_t cylinder;
    uint16_t first_sector;  // 1-based
    uint16_t sector_count;
    FarAddress buffer;
};

// Logical sector `sector` of the target drive into boot_buffer (INT 25h).
int read_sector(Kova& kova, uint16_t sector);
// Logical sector `sector` of the target drive into `buffer` (INT 25h).
int read_sector_into(Kova& kova, uint16_t sector, std::span<uint8_t, sector_bytes> buffer);
// The whole sectors of `sectors` to the target drive from logical sector `first` on, in one
// request (INT 26h).
int write_sectors(Kova& kova, uint16_t first, std::span<const uint8_t> sectors);
// INT 21h function 440Dh, category 08h, for ioctl_drive; the new value of ioctl_failed.
int generic_ioctl(Kova& kova, uint8_t minor_code, std::span<uint8_t> block);
// Get device parameters (60h) of the medium in drive `drive_index` into `block`, which is laid
// out as device_params; the new value of ioctl_failed.
int get_medium_parameters(Kova& kova, uint8_t drive_index,
                          std::span<uint8_t, device_params_bytes> block);
// Keeps the medium's device parameters of drive `drive_index` in saved_device_params and sets a
// track layout of sectors 1 to `sectors_per_track` (set device parameters, 40h).
int set_drive_geometry(Kova& kova, uint8_t drive_index, uint16_t sectors_per_track);
// Puts back the track layout that set_drive_geometry kept.
int restore_drive_geometry(Kova& kova, uint8_t drive_index);
// Writes the track of `request` from its buffer (write track, 41h, through track_io_block).
int write_track(Kova& kova, const TrackRequest& request);
// Reads the track of `request` into its buffer (read track, 61h, through track_io_block).
int read_track(Kova& kova, const TrackRequest& request);
// INT 21h function 0Dh: 0 when everything written is on the media, 1 when a drive could not
// put it there.
int reset_disk(Kova& kova);
// 0 when the target drive put another of its diskettes in place of the one refused (a stack of
// blanks), 1 when it holds no other.
int change_diskette(Kova& kova);
// The CMOS drive type of drive 'A' (high nibble of register 10h) or of any other letter (low).
uint8_t cmos_drive_type(Kova& kova, char letter);

}  // namespace kova
