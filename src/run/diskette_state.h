#pragma once
// The state of the diskette subsystem for one run: identification results, the DOS parameter
// blocks (kept as their bytes, since they are exchanged with DOS byte for byte), the sector and
// track buffers.

#include <array>
#include <cstdint>
#include <vector>

#include "format/track_record.h"
#include "platform/disk.h"

namespace kova {

// A diskette that the run wrote and verified, known again by what is on it: its boot sector and
// the sum of its first track (cylinder 0, head 0) as read back.
struct WrittenDiskette {
    uint16_t media_type;
    std::array<uint8_t, sector_bytes> boot_sector;
    uint32_t first_track_sum;
};

struct DisketteState {
    // Everything 0 but the track layout of device_params, which lists sectors 1 to 18.
    DisketteState();

    // How many invalidations the run has made, so that a transfer can tell whether its diskette
    // was invalidated on the way.
    uint32_t invalidations = 0;
    // The tracks the transfer in hand has written: a diskette that took none holds nothing of
    // it, whether or not it can be cleared.
    uint32_t tracks_written = 0;
    // On when the diskette in hand was counted as done without holding its image (a checksum
    // error answered with Enter, an invalidation during a transfer that then went on). The data
    // transfer clears it, so a diskette done again from its start is judged afresh.
    uint8_t image_missing = 0x00;

    uint16_t inserted_media_type = 0;
    uint16_t media_index = 0;
    uint16_t track_bytes = 0;
    std::array<uint8_t, sector_bytes> boot_buffer{};
    std::array<uint8_t, sector_bytes> scratch_sector{};
    std::array<uint8_t, max_track_bytes> verify_buffer{};

    std::array<uint8_t, device_params_bytes> device_params{};
    std::array<uint8_t, device_params_bytes> saved_device_params{};
    std::array<uint8_t, track_io_block_bytes> track_io_block{};
    uint16_t ioctl_drive = 0;
    uint16_t ioctl_failed = 0;

    uint8_t target_drive_index = 0;  // 0 = A:, 1 = B:

    // Every diskette written and verified in this run, so that none is written twice.
    std::vector<WrittenDiskette> written;
};

}  // namespace kova
