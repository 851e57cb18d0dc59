#pragma once

#include "frame/kova.h"

namespace kova {

// Clears the FAT copies and the root directory of the diskette in the target drive, so that it
// cannot pass for a good copy: those of the file system in boot_buffer (the blank's, as
// identified) and of the one now in sector 0 (the image's, once cylinder 0 is written), then
// gives the FATs now on the diskette their empty start. A boot sector whose layout has a count of
// 0 or does not fit the medium stands for the standard layout of inserted_media_type. Failed
// writes are passed over; reports nothing.
void invalidate_diskette(Kova& kova);

}  // namespace kova
