#include "format/image_reader.h"

#include <algorithm>
#include <array>

#include "format/checksum.h"
#include "format/media.h"
#include "format/record_decoding.h"
#include "platform/disk.h"

namespace kova {
namespace {

void count_use(EncodingUse& use, std::size_t bytes) {
    ++use.records;
    use.bytes += bytes;
}

// The program's track buffer as it goes from record to record, and where the file stands.
// Read for the checksum only, each record is decoded in the track buffer itself; read for the
// image, straight into the track's place in the image, with what a record leaves of the track
// before it taken from that track's place.
struct Reading {
    Reading(ArchiveSource& from, ImageUse wanted, std::vector<ArchiveNote>& noted)
        : source(from), use(wanted), notes(noted) {}

    ArchiveSource& source;
    ImageUse use;
    std::vector<ArchiveNote>& notes;
    std::size_t offset = 0;  // bytes of the file taken so far

    std::array<uint8_t, max_track_bytes> track{};  // zeros: the first diskette of a run
    // A fill track not yet written into `track`: most tracks that follow one replace it whole,
    // so it is written only when a record keeps some of it.
    std::optional<uint8_t> pending_fill;
    std::size_t defined = 0;  // bytes at the front of `track` that this file's records produced
    // Read for the image: the track before the current record (at first the zeros of `track`),
    // and the current record's place.
    const uint8_t* before = track.data();
    uint8_t* place = track.data();

    std::span<const uint8_t> take(std::size_t count) {
        const std::span<const uint8_t> bytes = source.take(count);
        offset += bytes.size();
        return bytes;
    }
    // Takes `count` bytes without keeping them; false when the file ends first.
    bool skip(std::size_t count) {
        while (count > 0) {
            const std::size_t piece = std::min<std::size_t>(count, 1 << 16);
            if (take(piece).size() != piece) {
                return false;
            }
            count -= piece;
        }
        return true;
    }
    // Whether the record that comes next, as far as it is at hand, replaces the whole track.
    bool next_replaces_track() {
        const std::span<const uint8_t> head = source.peek(record_head_bytes);
        return head.size() == record_head_bytes &&
               record_body(head[record_prefix_bytes], 0).replaces_track();
    }
    std::size_t drain() {
        std::size_t count = 0;
        while (!source.at_end()) {
            count += take(1 << 16).size();
        }
        return count;
    }

    // Where the current record's track goes; its bytes are those of the track before only where
    // the track buffer is written in place (keep_before makes them so elsewhere).
    std::span<uint8_t> written_track(std::size_t track_bytes) {
        if (pending_fill) {
            std::fill_n(track.begin(), track_bytes, *pending_fill);
            pending_fill.reset();
        }
        return {place, track_bytes};
    }
    // Makes bytes `from` to `track_bytes` of the current track those of the track before.
    void keep_before(std::size_t from, std::size_t track_bytes) {
        if (place != before && from < track_bytes) {
            std::copy(before + from, before + track_bytes, place + from);
        }
    }
    // Adds the current track to `sum`; read for the image, the next record's track goes behind
    // it.
    void finish_track(uint32_t& sum, uint32_t& position, std::size_t track_bytes) {
        if (pending_fill) {
            sum += checksum_fill(position, *pending_fill, static_cast<uint32_t>(track_bytes));
            return;
        }
        sum += checksum_add(position, std::span<const uint8_t>(place, track_bytes));
        if (use == ImageUse::keep_image) {
            before = place;
            place += track_bytes;
        }
    }
};

struct RecordPlace {
    bool label_image;
    std::size_t offset;
    std::size_t track;
};

ArchiveNote note_at(NoteKind kind, const RecordPlace& place) {
    ArchiveNote note;
    note.kind = kind;
    note.label_image = place.label_image;
    note.offset = place.offset;
    note.track = place.track;
    return note;
}

NoteKind packed_note_kind(const PackedDecode& decode, uint16_t packed_length) {
    if (packed_length == 0) {
        return NoteKind::packed_empty;
    }
    switch (decode.fault) {
        case PackedFault::short_of_track:
            return NoteKind::packed_short;
        case PackedFault::past_track:
            return NoteKind::packed_past_track;
        case PackedFault::past_data:
            return NoteKind::packed_past_data;
        default:
            return NoteKind::packed_left_over;
    }
}

EncodingUse& use_of(ImageRead& read, RecordKind kind) {
    switch (kind) {
        case RecordKind::raw:
            return read.raw;
        case RecordKind::fill:
            return read.fill;
        case RecordKind::packed:
            return read.packed_records;
        case RecordKind::unknown:
            break;
    }
    return read.other;
}

// The notes of the oddities of a record that the program reads all the same.
void note_oddities(Reading& reading, const RecordBody& body, const RecordDecode& decode,
                   const RecordPlace& place, std::size_t track_bytes) {
    const auto add_note = [&](NoteKind kind) {
        ArchiveNote note = note_at(kind, place);
        note.encoding = body.encoding;
        note.packed_length = body.packed_length;
        note.packed = decode.packed;
        note.from_before = track_bytes - reading.defined;
        reading.notes.push_back(note);
    };
    if (body.kind == RecordKind::unknown) {
        add_note(NoteKind::unknown_encoding);
    }
    if (body.dropped_bytes > 0) {
        add_note(NoteKind::packed_too_long);
    }
    if (body.kind == RecordKind::packed &&
        (decode.packed.fault != PackedFault::none || body.packed_length == 0)) {
        add_note(packed_note_kind(decode.packed, body.packed_length));
    }
}

// Takes the head of the record at the reading's place, and a packed record's packed_length;
// nullopt when the file ends inside them.
std::optional<RecordBody> take_body(Reading& reading, std::size_t track_bytes) {
    const std::span<const uint8_t> head = reading.take(record_head_bytes);
    if (head.size() != record_head_bytes) {
        return std::nullopt;
    }
    const RecordBody body = record_body(head[record_prefix_bytes], track_bytes);
    if (body.length_bytes == 0) {
        return body;
    }
    const std::span<const uint8_t> length_field = reading.take(body.length_bytes);
    if (length_field.size() != body.length_bytes) {
        return std::nullopt;
    }
    return packed_record_body(length_field.first<packed_length_bytes>());
}

// Reads the record of track `index` at the reading's place and adds the track as the program
// writes it; false when the file ends inside the record. `last`: the image's last track.
bool read_record(Reading& reading, ImageRead& read, bool label_image, std::size_t index, bool last,
                 uint32_t& position) {
    const RecordPlace place{label_image, reading.offset, index};
    const std::size_t track_bytes = read.track_bytes;
    const std::optional<RecordBody> body = take_body(reading, track_bytes);
    if (!body) {
        return false;
    }
    const std::span<const uint8_t> data = reading.take(body->data_bytes);
    if (data.size() != body->data_bytes) {
        return false;
    }
    RecordDecode decode;
    const bool checksum_only = reading.use == ImageUse::checksum_only;
    if (body->replaces_track()) {
        reading.pending_fill.reset();
    }
    if (checksum_only && body->kind == RecordKind::raw && !last && reading.next_replaces_track()) {
        // Read for the checksum, a track that the next record replaces whole is summed where it
        // lies, never copied: nothing reads it again.
        reading.defined = track_bytes;
        count_use(read.raw, body->record_bytes());
        read.computed_checksum += checksum_add(position, data);
        return true;
    }
    if (checksum_only && body->kind == RecordKind::fill) {
        reading.pending_fill = data[0];
        decode.produced = track_bytes;
    } else {
        decode = decode_record(*body, data, reading.written_track(track_bytes));
        reading.keep_before(decode.produced, track_bytes);
    }
    // Bytes beyond the program's buffer are read and dropped.
    if (!reading.skip(body->dropped_bytes)) {
        return false;
    }
    count_use(use_of(read, body->kind), body->record_bytes());
    reading.defined = std::max(reading.defined, decode.produced);
    note_oddities(reading, *body, decode, place, track_bytes);
    reading.finish_track(read.computed_checksum, position, track_bytes);
    return true;
}

// Reads the header of an image at the reading's place.
ImageRead read_header(Reading& reading) {
    ImageRead read;
    read.offset = reading.offset;
    const std::span<const uint8_t> bytes = reading.take(header_bytes);
    if (bytes.size() != header_bytes) {
        read.fault = ImageFault::header_cut;
        return read;
    }
    std::copy(bytes.begin(), bytes.end(), read.header.bytes.begin());
    read.signature = read.header.has_signature();
    return read;
}

// Reads the records of the image whose header `read` holds and compares the checksum.
void read_records(Reading& reading, ImageGeometry geometry, bool label_image, ImageRead& read) {
    read.track_bytes = geometry.track_bytes;
    if (reading.use == ImageUse::keep_image) {
        read.image.resize(geometry.image_bytes());
        reading.place = read.image.data();
    }
    uint32_t position = 0;
    for (std::size_t index = 0; index < geometry.tracks(); ++index) {
        const std::size_t start = reading.offset;
        const bool last = index + 1 == geometry.tracks();
        if (!read_record(reading, read, label_image, index, last, position)) {
            // A packed record can be decoded before its file ends in the bytes it drops.
            if (reading.use == ImageUse::keep_image) {
                std::fill_n(reading.place, geometry.track_bytes, 0);
            }
            read.fault = ImageFault::record_cut;
            read.offset = start;
            read.track = index;
            return;
        }
        ++read.tracks_read;
    }
    read.checksum_matches = read.computed_checksum == read.header.stored_checksum();
}

}  // namespace

std::span<const uint8_t> MemorySource::peek(std::size_t count) {
    return file_.first(std::min(count, file_.size()));
}

std::span<const uint8_t> MemorySource::take(std::size_t count) {
    const std::span<const uint8_t> bytes = file_.first(std::min(count, file_.size()));
    file_ = file_.subspan(bytes.size());
    return bytes;
}

std::optional<ImageGeometry> image_geometry(unsigned media_type) {
    const MediaGeometry* row = media_type <= highest_media_type
                                   ? media_geometry(static_cast<MediaType>(media_type))
                                   : nullptr;
    if (row == nullptr) {
        return std::nullopt;
    }
    return ImageGeometry{static_cast<uint16_t>(row->sectors_per_track * sector_bytes),
                         row->cylinders};
}

ArchiveRead read_archive(ArchiveSource& source, ImageUse use) {
    ArchiveRead archive;
    Reading reading{source, use, archive.notes};
    archive.data = read_header(reading);
    const std::optional<ImageGeometry> geometry = image_geometry(archive.data.header.media_type());
    if (archive.data.fault == ImageFault::none && !geometry) {
        archive.data.fault = ImageFault::bad_media_type;
    }
    if (archive.data.fault == ImageFault::none) {
        read_records(reading, *geometry, false, archive.data);
    }
    // Whatever follows a data image that was read through is a label image.
    if (archive.data.fault == ImageFault::none && !source.at_end()) {
        archive.label = read_header(reading);
        ImageRead& label = *archive.label;
        if (label.fault == ImageFault::none) {
            if (!label.signature) {
                ArchiveNote note;
                note.kind = NoteKind::label_signature;
                note.label_image = true;
                note.offset = label.offset;
                archive.notes.push_back(note);
            }
            read_records(reading, *geometry, true, label);
        }
        if (label.fault == ImageFault::none && !source.at_end()) {
            ArchiveNote note;
            note.kind = NoteKind::left_over;
            note.offset = reading.offset;
            note.count = reading.drain();
            archive.notes.push_back(note);
        }
    }
    reading.drain();
    archive.size = reading.offset;
    return archive;
}

ArchiveRead read_archive(std::span<const uint8_t> file, ImageUse use) {
    MemorySource source(file);
    return read_archive(source, use);
}

}  // namespace kova
