#pragma once
// Writing an image onto the diskette track by track, reading every track back and comparing the
// checksum of what was read with the stored one.

#include <cstdint>

namespace kova {

struct Kova;

// 0: written and verified, a checksum error answered with Enter, or (labels only) passed over;
// 1: failed or cancelled, with retry_disk on when a drive error was answered with Enter.
int transfer_disk(Kova& kova);
int transfer_label_disk(Kova& kova);
int write_image_track(Kova& kova, uint16_t cylinder, uint16_t head);
int read_back_track(Kova& kova, uint16_t cylinder, uint16_t head);

}  // namespace kova
