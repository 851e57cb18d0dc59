#pragma once
// Writing an image onto the diskette track by track, reading every track back and comparing the
// checksum of what was read with the stored one.

#include <cstdint>

namespace kova {

struct Kova;

// 0: written and verified, a checksum error answered with Enter, or (labels only) passed over;
// 1: failed or cancelled, with retry_disk on when a drive error was answered with Enter.
int transfer_disk(Kova& kova);
// The laser-label image behind the data image, as transfer_disk does the data image: 0 written
// and verified, or a checksum error answered with Enter; 1 failed or cancelled.
int transfer_label_disk(Kova& kova);
// Shows the cylinder and head and writes track_buffer onto that track of the target drive: 0, or
// 1 after the drive failure handling (invalidation, the drive-access dialog, retry_disk on Enter).
int write_image_track(Kova& kova, uint16_t cylinder, uint16_t head);
// Reads that track of the target drive into verify_buffer: 0, or 1 after the drive failure
// handling.
int read_back_track(Kova& kova, uint16_t cylinder, uint16_t head);

}  // namespace kova
