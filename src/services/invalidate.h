#pragma once
// Making a diskette that failed unusable.

namespace kova {

struct Kova;

// Clears the diskette in the target drive as clearing_plan.h plans it, so that it cannot pass
// for a good copy: the FATs and root directories of the file system now in sector 0 (the
// image's, once cylinder 0 is written) and of the one in boot_buffer (the blank's, as
// identified), each run of sectors on a track in one request, sector by sector where that
// fails. When a write fails, head 0 of the first track is cleared as well, boot sector
// included, so that DOS cannot read the diskette at all; where even that fails on a diskette
// that the transfer wrote tracks on, the run notes that it could not be made unusable. Reports
// nothing on the screen.
void invalidate_diskette(Kova& kova);

}  // namespace kova
