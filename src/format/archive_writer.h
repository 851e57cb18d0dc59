#pragma once
// Writing archive files: headers, track records in each of their forms, whole images.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/archive_header.h"
#include "format/packed_encoder.h"

namespace kova {

// The fields a writer fills in; the stored checksum is filled in by encode_image.
struct HeaderFields {
    uint8_t media_type = 0;
    uint8_t disk_number = 1;
    uint8_t disk_count = 1;
    std::string description;  // cut to 59 characters
    std::string label_text;   // cut to 720 characters
};

// "KOVA", version 1.0, the fields, a stored checksum of 0.
ArchiveHeader make_header(const HeaderFields& fields);

// The bytes of one track record. The writer's prefix is 0; the reader never interprets it.
std::vector<uint8_t> raw_record(std::span<const uint8_t> track, uint16_t prefix = 0);
std::vector<uint8_t> fill_record(uint8_t fill_byte, uint16_t prefix = 0);
// packed_length is the size of `packed_data`, which must not exceed 65,535 bytes.
std::vector<uint8_t> packed_record(std::span<const uint8_t> packed_data, uint16_t prefix = 0);

// Encodes tracks and images into archive bytes, keeping its buffers from one to the next.
class ArchiveEncoder {
  public:
    // Appends the shortest record of `track`: fill when every byte is the same, else packed when
    // that is shorter than raw, else raw.
    void append_track(std::vector<uint8_t>& file, std::span<const uint8_t> track);

    // Appends `header` with the checksum of `image`, followed by one record per track of
    // `track_bytes` bytes, in track order (cylinder 0 head 0, cylinder 0 head 1, ...). The image
    // must hold two tracks per cylinder: an even number of whole tracks of 1 to 9,216 bytes;
    // false, and nothing appended, otherwise.
    bool append_image(std::vector<uint8_t>& file, ArchiveHeader header,
                      std::span<const uint8_t> image, uint16_t track_bytes);

    // Appends the first part of append_image alone: `header` with the checksum of `image`; false,
    // and nothing appended, for an image of the wrong shape.
    static bool append_header(std::vector<uint8_t>& file, ArchiveHeader header,
                              std::span<const uint8_t> image, uint16_t track_bytes);

  private:
    PackedEncoder packer_;
};

// ArchiveEncoder::append_track's record, in a vector of its own.
std::vector<uint8_t> encode_track(std::span<const uint8_t> track);

// ArchiveEncoder::append_image's bytes, in a vector of its own; empty for an image of the wrong
// shape.
std::vector<uint8_t> encode_image(ArchiveHeader header, std::span<const uint8_t> image,
                                  uint16_t track_bytes);

// Builds an archive file piece by piece, well-formed or not.
class ArchiveFileBuilder {
  public:
    ArchiveFileBuilder& header(const ArchiveHeader& header);
    // A whole image as encode_image writes it.
    ArchiveFileBuilder& image(const ArchiveHeader& header, std::span<const uint8_t> image,
                              uint16_t track_bytes);
    ArchiveFileBuilder& raw(std::span<const uint8_t> track, uint16_t prefix = 0);
    ArchiveFileBuilder& fill(uint8_t fill_byte, uint16_t prefix = 0);
    ArchiveFileBuilder& packed(std::span<const uint8_t> packed_data, uint16_t prefix = 0);
    // The smallest record of `track`.
    ArchiveFileBuilder& track(std::span<const uint8_t> track);
    // Any bytes at all: a record of an unknown encoding, a field cut short, a wrong length.
    ArchiveFileBuilder& bytes(std::span<const uint8_t> bytes);

    const std::vector<uint8_t>& data() const { return data_; }

  private:
    std::vector<uint8_t> data_;
    ArchiveEncoder encoder_;
};

}  // namespace kova
