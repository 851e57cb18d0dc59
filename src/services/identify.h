#pragma once
// Identifying the diskette in the target drive from its boot sector and its medium.

namespace kova {

struct Kova;

// 0 when the diskette in the target drive has the format data_header.media_type (media state and
// boot_buffer then belong to it); 1 when sector 0 could not be read or the user pressed Esc.
int identify_diskette(Kova& kova);

}  // namespace kova
