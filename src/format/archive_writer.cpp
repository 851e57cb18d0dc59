#include "format/archive_writer.h"

#include <algorithm>

#include "format/checksum.h"
#include "format/packed_encoder.h"
#include "format/track_record.h"

namespace kova {
namespace {

void append_16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void append(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void append_head(std::vector<uint8_t>& out, uint16_t prefix, TrackEncoding encoding) {
    append_16(out, prefix);
    out.push_back(static_cast<uint8_t>(encoding));
}

void append_raw(std::vector<uint8_t>& out, std::span<const uint8_t> track, uint16_t prefix) {
    append_head(out, prefix, TrackEncoding::raw);
    append(out, track);
}

void append_fill(std::vector<uint8_t>& out, uint8_t fill_byte, uint16_t prefix) {
    append_head(out, prefix, TrackEncoding::fill);
    out.push_back(fill_byte);
}

void append_packed(std::vector<uint8_t>& out, std::span<const uint8_t> packed_data,
                   uint16_t prefix) {
    append_head(out, prefix, TrackEncoding::packed);
    append_16(out, static_cast<uint16_t>(packed_data.size()));
    append(out, packed_data);
}

bool one_byte_throughout(std::span<const uint8_t> track) {
    if (track.empty()) {
        return false;
    }
    // In blocks of a fixed size, which compilers turn into vector compares.
    constexpr std::size_t block = 64;
    const uint8_t first = track[0];
    std::size_t at = 0;
    for (; at + block <= track.size(); at += block) {
        uint8_t differ = 0;
        for (std::size_t k = 0; k < block; ++k) {
            differ |= track[at + k] ^ first;
        }
        if (differ != 0) {
            return false;
        }
    }
    return std::all_of(track.begin() + at, track.end(), [&](uint8_t b) { return b == first; });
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
    std::vector<uint8_t> record;
    append_raw(record, track, prefix);
    return record;
}

std::vector<uint8_t> fill_record(uint8_t fill_byte, uint16_t prefix) {
    std::vector<uint8_t> record;
    append_fill(record, fill_byte, prefix);
    return record;
}

std::vector<uint8_t> packed_record(std::span<const uint8_t> packed_data, uint16_t prefix) {
    std::vector<uint8_t> record;
    append_packed(record, packed_data, prefix);
    return record;
}

void ArchiveEncoder::append_track(std::vector<uint8_t>& file, std::span<const uint8_t> track) {
    if (one_byte_throughout(track)) {
        append_fill(file, track[0], 0);
        return;
    }
    // A packed record carries two bytes more than a raw one (its length), so it wins only when
    // its data is at least three bytes shorter than the track; most tracks that cannot win are
    // told by a quick look, without packing them.
    if (packing_may_save(track)) {
        const std::span<const uint8_t> packed = packer_.pack(track);
        if (packed.size() + 2 < track.size()) {
            append_packed(file, packed, 0);
            return;
        }
    }
    append_raw(file, track, 0);
}

bool ArchiveEncoder::append_header(std::vector<uint8_t>& file, ArchiveHeader header,
                                   std::span<const uint8_t> image, uint16_t track_bytes) {
    if (track_bytes == 0 || track_bytes > max_track_bytes ||
        image.size() % (2 * std::size_t{track_bytes}) != 0) {
        return false;
    }
    header.set_stored_checksum(image_checksum(image));
    append(file, header.bytes);
    return true;
}

bool ArchiveEncoder::append_image(std::vector<uint8_t>& file, ArchiveHeader header,
                                  std::span<const uint8_t> image, uint16_t track_bytes) {
    if (!append_header(file, header, image, track_bytes)) {
        return false;
    }
    for (std::size_t offset = 0; offset < image.size(); offset += track_bytes) {
        append_track(file, image.subspan(offset, track_bytes));
    }
    return true;
}

std::vector<uint8_t> encode_track(std::span<const uint8_t> track) {
    std::vector<uint8_t> record;
    ArchiveEncoder().append_track(record, track);
    return record;
}

std::vector<uint8_t> encode_image(ArchiveHeader header, std::span<const uint8_t> image,
                                  uint16_t track_bytes) {
    std::vector<uint8_t> file;
    ArchiveEncoder().append_image(file, header, image, track_bytes);
    return file;
}

ArchiveFileBuilder& ArchiveFileBuilder::header(const ArchiveHeader& header) {
    append(data_, header.bytes);
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::image(const ArchiveHeader& header,
                                              std::span<const uint8_t> image,
                                              uint16_t track_bytes) {
    encoder_.append_image(data_, header, image, track_bytes);
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::raw(std::span<const uint8_t> track, uint16_t prefix) {
    append_raw(data_, track, prefix);
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::fill(uint8_t fill_byte, uint16_t prefix) {
    append_fill(data_, fill_byte, prefix);
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::packed(std::span<const uint8_t> packed_data,
                                               uint16_t prefix) {
    append_packed(data_, packed_data, prefix);
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::track(std::span<const uint8_t> track) {
    encoder_.append_track(data_, track);
    return *this;
}

ArchiveFileBuilder& ArchiveFileBuilder::bytes(std::span<const uint8_t> bytes) {
    append(data_, bytes);
    return *this;
}

}  // namespace kova
