#pragma once

#include "frame/kova.h"

namespace kova {

// Clears the FAT copies and the root directory of the diskette in the target drive, from the
// boot sector in boot_buffer, so that it cannot pass for a good copy. Reports nothing.
void invalidate_diskette(Kova& kova);

}  // namespace kova
