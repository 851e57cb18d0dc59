#pragma once
// Where the track records of an archive file lie, read from their encodings as the format lays
// them out, so that a test can aim a fault at the record of a chosen track.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/archive_header.h"
#include "archive/track_record.h"

namespace kova::test {

// Where each of the first `records` track records of the image behind the header at `header_at`
// in `file` begins, for tracks of `track_bytes`, in track order (cylinder 0 head 0, cylinder 0
// head 1, ...); fewer where the file ends first.
inline std::vector<std::size_t> record_offsets(const std::vector<uint8_t>& file,
                                               std::size_t header_at, std::size_t records,
                                               std::size_t track_bytes) {
    std::vector<std::size_t> offsets;
    std::size_t at = header_at + header_bytes;
    for (std::size_t record = 0; record < records && at + record_head_bytes <= file.size();
         ++record) {
        offsets.push_back(at);
        const uint8_t encoding = file[at + record_prefix_bytes];
        at += record_head_bytes;
        if (encoding == static_cast<uint8_t>(TrackEncoding::raw)) {
            at += track_bytes;
        } else if (encoding == static_cast<uint8_t>(TrackEncoding::fill)) {
            at += 1;
        } else if (encoding == static_cast<uint8_t>(TrackEncoding::packed) &&
                   at + 2 <= file.size()) {
            at += 2 + (file[at] | file[at + 1] << 8);
        }
    }
    return offsets;
}

}  // namespace kova::test
