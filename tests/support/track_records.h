#pragma once
// Where the track records of an archive file lie, read from their encodings as the format lays
// them out (record_decoding.h), so that a test can aim a fault at the record of a chosen track.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/archive_header.h"
#include "format/record_decoding.h"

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
        RecordBody body = record_body(file[at + record_prefix_bytes], track_bytes);
        const std::size_t length_at = at + record_head_bytes;
        if (body.length_bytes > 0 && length_at + body.length_bytes <= file.size()) {
            body =
                packed_record_body(std::span(file).subspan(length_at).first<packed_length_bytes>());
        }
        at += body.record_bytes();
    }
    return offsets;
}

}  // namespace kova::test
