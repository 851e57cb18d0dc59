#pragma once
// Reading a whole archive file held in memory, record by record, with an exact account of what
// is wrong and where: the checker's view of the same format that read_track_record reads for the
// program. Tracks decode as the program decodes them (decode_packed; a track not produced keeps
// the previous track's bytes), but every departure from a well-formed file is a fault here.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "archive/archive_header.h"
#include "archive/packed_decoder.h"

namespace kova {

// The shape of an image in an archive: two records per cylinder, whatever the media's heads.
struct ImageGeometry {
    uint16_t track_bytes = 0;
    uint16_t cylinders = 0;
    std::size_t image_bytes() const { return std::size_t{2} * cylinders * track_bytes; }
};

enum class ImageFault : uint8_t {
    none,
    header_cut,         // the file ends inside the header
    bad_signature,      // the header does not begin with "KOVA"
    bad_media_type,     // the data header's media type is not one of the formats
    record_cut,         // the file ends inside the record of `track`
    unknown_encoding,   // the record at `offset` has an encoding other than 0, 1 or 2
    packed_too_long,    // packed_length above 18,432
    packed_mismatch,    // the packed data does not fit its track (see `packed`)
    checksum_mismatch,  // stored_checksum differs from the checksum of the decoded image
};

// How many records of one encoding an image holds and their bytes, record heads included.
struct EncodingUse {
    std::size_t records = 0;
    std::size_t bytes = 0;
};

// Whether a read keeps the decoded image in ImageRead::image or only sums its checksum.
enum class ImageUse : uint8_t { keep_image, checksum_only };

struct ImageRead {
    ArchiveHeader header;
    ImageFault fault = ImageFault::none;
    std::size_t offset = 0;  // in the file: of the header, or of the record at fault
    std::size_t track =
        0;  // the track at fault, counted from 0 (cylinder track / 2, head track % 2)
    uint8_t encoding = 0;        // of the record at fault
    uint16_t packed_length = 0;  // of the record at fault
    PackedDecode packed;         // of the record at fault
    uint32_t computed_checksum = 0;
    uint16_t track_bytes = 0;  // of the image's geometry

    std::vector<uint8_t> image;  // the tracks decoded so far, unless read for the checksum only
    // By encoding value: fill, packed, raw, and any other value.
    EncodingUse raw, fill, packed_records, other;
    std::size_t end = 0;  // the offset behind the last byte read

    bool good() const { return fault == ImageFault::none; }
};

// Reads the header at `offset`; with `check_signature` a header without "KOVA" is a fault.
ImageRead read_image_header(std::span<const uint8_t> file, std::size_t offset,
                            bool check_signature);

// Reads the records of the image whose header `read` holds, behind that header, and compares the
// checksum of the decoded image with the stored one. Stops at the first fault.
void read_image_records(std::span<const uint8_t> file, ImageGeometry geometry, ImageRead& read,
                        ImageUse use = ImageUse::keep_image);

struct ArchiveRead {
    ImageRead data;
    std::optional<ImageRead> label;  // when the file goes on behind the data image
    std::size_t left_over = 0;       // bytes behind the images
    bool good() const { return data.good() && (!label || label->good()) && left_over == 0; }
};

// The shape of the images of `media_type`, from the media table; nullopt for a type that is not
// one of the formats.
std::optional<ImageGeometry> image_geometry(unsigned media_type);

// Reads a whole archive file: the data image, and a label image when the bytes behind it begin
// with "KOVA" (read with the data image's media type, as the program writes it); any other bytes
// behind the images are left over.
ArchiveRead read_archive(std::span<const uint8_t> file, ImageUse use = ImageUse::keep_image);

}  // namespace kova
