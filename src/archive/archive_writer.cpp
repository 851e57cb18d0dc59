#include "archive/archive_writer.h"

#include <algorithm>

#include "archive/checksum.h"
#include "archive/packed_encoder.h"
#include "archive/track_record.h"

namespace kova {
namespace {

void append_16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

std::vector<uint8_t> record_head(uint16_t prefix, TrackEncoding encoding, std::size_t body) {
    std::vector<uint8_t> record;
    record.reserve(record_head_bytes + body);
    append_16(record, prefix);
    record.push_back(static_cast<uint8_t>(encoding));
    return record;
}

void append(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

ArchiveHeader make_header(const HeaderFields& fields) {
    ArchiveHeader header = ArchiveHeader::initial();
    header.set_media_type(fields.media_type);
    header.set_disk_number(fields.disk_number);
    header.set_disk_count(fields.disk_count);
    header.set_description(fields.description);
    header.set_label_text(fields.label_text);
    return header;
}

std::vector<uint8_t> raw_record(std::span<const uint8_t> track, uint16_t prefix) {
    std::vector<uint8_t> record = record_head(prefix, TrackEncoding::raw, track.size());
    append(record, track);
    return record;
}

std::vector<uint8_t> fill_record(uint8_t fill_byte, uint16_t prefix) {
    std::vector<uint8_t> record = record_head(prefix, TrackEncoding::fill, 1);
    record.push_back(fill_byte);
    return record;
}

std::vector<uint8_t> packed_record(std::span<const uint8_t> packed_data, uint16_t prefix) {
    std::vector<uint8_t> record =
        record_head(prefix, TrackEncoding::packed, 2 + packed_data.size());
    append_16(record, static_cast<uint16_t>(packed_data.size()));
    append(record, packed_data);
    return record;
}

std::vector<uint8_t> encode_track(std::span<const uint8_t> track) {
    if (!track.empty() &&
        std::all_of(track.begin(), track.end(), [&](uint8_t b) { return b == track[0]; })) {
        return fill_record(track[0]);
    }
    // A packed record carries two bytes more than a raw one (its length), so it wins only when
    // its data is at least three bytes shorter than the track.
    std::vector<uint8_t> packed = pack_track(track);
    if (packed.size() + 2 < track.size()) {
        return packed_record(packed);
    }
    return raw_record(track);
}

std::vector<uint8_t> encode_image(ArchiveHeader header, std::span<const uint8_t> image,
                                  uint16_t track_bytes) {
    if (track_bytes == 0 || track_bytes > max_track_bytes ||
        image.size() % (2 * std::size_t{track_bytes}) != 0) {
        return {};
    }
    header.set_stored_checksum(image_checksum(image));
    std::vector<uint8_t> file(header.bytes.begin(), header.bytes.end());
    for (std::size_t offset = 0; offset < image.size(); offset += track_bytes) {
        append(file, encode_track(image.subspan(offset, track_bytes)));
    }
    return file;
}

ArchiveFileBuilder& ArchiveFileBuilder::header(const ArchiveHeader& header) {
    append(data_, header.bytes);
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::image(const ArchiveHeader& header,
                                              std::span<const uint8_t> image,
                                              uint16_t track_bytes) {
    append(data_, encode_image(header, image, track_bytes));
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::raw(std::span<const uint8_t> track, uint16_t prefix) {
    append(data_, raw_record(track, prefix));
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::fill(uint8_t fill_byte, uint16_t prefix) {
    append(data_, fill_record(fill_byte, prefix));
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::packed(std::span<const uint8_t> packed_data,
                                               uint16_t prefix) {
    append(data_, packed_record(packed_data, prefix));
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::track(std::span<const uint8_t> track) {
    append(data_, encode_track(track));
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::bytes(std::span<const uint8_t> bytes) {
    append(data_, bytes);
    return *this;
}

}  // namespace kova
