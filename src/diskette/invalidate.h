#pragma once

#include "frame/kova.h"

namespace kova {

// Clears the FAT copies and the root directory of the diskette in the target drive, from the
// boot sector in boot_buffer, so that it cannot pass for a good copy; failed writes are passed
// over. A boot sector without 512 bytes per sector or with 0 sectors per cluster is replaced by
// the standard one of inserted_media_type (nothing is written when that type has none).
// Reports nothing.
void invalidate_diskette(Kova& kova);

}  // namespace kova
