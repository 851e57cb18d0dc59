#include "format/record_decoding.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace kova {

RecordBody record_body(uint8_t encoding, std::size_t track_bytes) {
    RecordBody body;
    body.encoding = encoding;
    switch (encoding) {
        case static_cast<uint8_t>(TrackEncoding::raw):
            body.kind = RecordKind::raw;
            body.data_bytes = track_bytes;
            break;
        case static_cast<uint8_t>(TrackEncoding::fill):
            body.kind = RecordKind::fill;
            body.data_bytes = 1;
            break;
        case static_cast<uint8_t>(TrackEncoding::packed):
            body.kind = RecordKind::packed;
            body.length_bytes = packed_length_bytes;
            break;
        default:
            // Not an error: the record ends behind its head.
            body.kind = RecordKind::unknown;
            break;
    }
    return body;
}

RecordBody packed_record_body(std::span<const uint8_t, packed_length_bytes> length_field) {
    RecordBody body = record_body(static_cast<uint8_t>(TrackEncoding::packed), 0);
    body.packed_length = get_le16(length_field, 0);
    body.data_bytes = std::min<std::size_t>(body.packed_length, max_packed_bytes);
    body.dropped_bytes = body.packed_length - body.data_bytes;
    return body;
}

RecordDecode decode_record(const RecordBody& body, std::span<const uint8_t> data,
                           std::span<uint8_t> track) {
    RecordDecode decode;
    switch (body.kind) {
        case RecordKind::raw:
            if (data.data() != track.data()) {
                std::copy_n(data.begin(), std::min(data.size(), track.size()), track.begin());
            }
            decode.produced = track.size();
            break;
        case RecordKind::fill: {
            // The byte may lie in the track itself: it is taken before the track is written.
            const uint8_t fill_byte = data[0];
            std::fill(track.begin(), track.end(), fill_byte);
            decode.produced = track.size();
            break;
        }
        case RecordKind::packed:
            decode.packed = decode_packed(data, track, static_cast<uint16_t>(track.size()));
            decode.produced = std::min<std::size_t>(decode.packed.produced, track.size());
            break;
        case RecordKind::unknown:
            break;
    }
    return decode;
}

}  // namespace kova
