#pragma once
// Finding the set at start-up, and the headers of its members for the media summary.

namespace kova {

struct Kova;

// 0 when a file was found and opened and its first 796 bytes were read into data_header
// (set_name and single_disk_number set, the file closed again); 1 otherwise.
int find_archive_set(Kova& kova);
// 0 when data_header holds the header of diskette `number` of the set; 1 when its file could
// not be opened (data_header unchanged).
int peek_header(Kova& kova, unsigned number);

}  // namespace kova
