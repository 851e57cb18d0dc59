#pragma once
// How a track record (track_record.h) is read, stated once for every reader: which fields follow
// its head, how long each is, and what the record makes of the track. kova's track stream
// (track_stream.h) reads the fields one DOS read at a time, kovatool's reader (image_reader.h)
// takes them from bytes in memory; both ask record_body what to read and decode_record what it
// makes of the track.

#include <cstddef>
#include <cstdint>
#include <span>

#include "format/packed_decoder.h"
#include "format/track_record.h"

namespace kova {

constexpr std::size_t packed_length_bytes = 2;

// What a record's encoding byte makes of it: one of the three encodings, or none, whose record
// ends behind its head and leaves the track as it was.
enum class RecordKind : uint8_t { raw, fill, packed, unknown };

// The fields of a record behind its head, in the order they are read: packed_length (a packed
// record's only), the data the track is made from, and the packed bytes beyond max_packed_bytes,
// which are read and dropped so that the next record is found where the writer put it.
struct RecordBody {
    RecordKind kind = RecordKind::unknown;
    uint8_t encoding = 0;
    std::size_t length_bytes = 0;  // packed_length's; packed_record_body tells the rest
    std::size_t data_bytes = 0;
    std::size_t dropped_bytes = 0;
    uint16_t packed_length = 0;

    // The record's bytes, its head included.
    std::size_t record_bytes() const {
        return record_head_bytes + length_bytes + data_bytes + dropped_bytes;
    }
    // Raw and fill records make every byte of the track, so a reader may read their data into
    // the front of the track itself.
    bool replaces_track() const { return kind == RecordKind::raw || kind == RecordKind::fill; }
};

// The body behind a head whose encoding byte is `encoding`, for tracks of `track_bytes`. A packed
// record's data is known only once its packed_length has been read: see packed_record_body.
RecordBody record_body(uint8_t encoding, std::size_t track_bytes);

// The body of a packed record whose packed_length field (little-endian) is `length_field`: its
// data is the first max_packed_bytes of the packed bytes at most, the rest are dropped.
RecordBody packed_record_body(std::span<const uint8_t, packed_length_bytes> length_field);

// What a record made of the track.
struct RecordDecode {
    // Bytes at the front of the track that are the record's: the whole track for raw and fill,
    // what the runs produced for packed, none for an unknown encoding. The rest keep the bytes
    // of the track before.
    std::size_t produced = 0;
    PackedDecode packed;  // a packed record's: how its runs fitted the data and the track
};

// Makes the track of `body`'s record from its data (body.data_bytes of them) in `track` (the
// track's bytes, as the track before left them): raw data is the track byte for byte (data read
// into the track itself stays where it is), a fill byte is spread over the whole track, packed
// data is decoded into it; an unknown encoding leaves it as it was. Nothing outside `track` is
// written and nothing outside `data` read.
RecordDecode decode_record(const RecordBody& body, std::span<const uint8_t> data,
                           std::span<uint8_t> track);

}  // namespace kova
