#pragma once
// Making a diskette that failed unusable.

namespace kova {

struct Kova;

// Clears the FAT copies and the root directory of the diskette in the target drive, so that it
// cannot pass for a good copy: those of the file system in boot_buffer (the blank's, as
// identified) and of the one now in sector 0 (the image's, once cylinder 0 is written), then
// gives the FATs now on the diskette their empty start. A boot sector whose layout has a count of
// 0 or does not fit the medium stands for the standard layout of inserted_media_type. When a
// write fails or sector 0 cannot be read, head 0 of the first track is cleared as well, boot
// sector included, so that DOS cannot read the diskette at all. Reports nothing.
void invalidate_diskette(Kova& kova);

}  // namespace kova
