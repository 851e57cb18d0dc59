#pragma once
// Reading a whole archive file as the program reads it while it writes the file as the first
// diskette of a run (the track buffer all zeros at the start), with an exact account of what is
// wrong and where. Each record is decoded as the program decodes it (record_decoding.h): an
// unknown encoding keeps the previous track, packed data that stops short keeps the rest of it, a
// packed length above 18,432 is decoded from its first 18,432 bytes; any bytes behind the data
// image are a label image, whatever its signature. Such tolerated oddities are notes; what stops
// the program (a header it refuses, the file ending inside a record) or a checksum that does not
// match is a fault.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "format/archive_header.h"
#include "format/packed_decoder.h"

namespace kova {

// The shape of an image in an archive: two records per cylinder, whatever the media's heads.
struct ImageGeometry {
    uint16_t track_bytes = 0;
    uint16_t cylinders = 0;
    std::size_t tracks() const { return std::size_t{2} * cylinders; }
    std::size_t image_bytes() const { return tracks() * track_bytes; }
};

// Where a reader takes the bytes of an archive file from, front to back.
class ArchiveSource {
  public:
    virtual ~ArchiveSource() = default;
    // The next `count` bytes, fewer only where the file ends; valid until the next call.
    virtual std::span<const uint8_t> take(std::size_t count) = 0;
    // Up to `count` of the next bytes without taking them, as far as they are at hand without
    // reading (none at all, perhaps); valid until the next call of either.
    virtual std::span<const uint8_t> peek(std::size_t count) = 0;
    // Whether the file has no byte left.
    virtual bool at_end() = 0;
};

// An archive file held in memory.
class MemorySource : public ArchiveSource {
  public:
    explicit MemorySource(std::span<const uint8_t> file) : file_(file) {}
    std::span<const uint8_t> take(std::size_t count) override;
    std::span<const uint8_t> peek(std::size_t count) override;
    bool at_end() override { return file_.empty(); }

  private:
    std::span<const uint8_t> file_;
};

enum class ImageFault : uint8_t {
    none,
    header_cut,      // the file ends inside the header
    bad_media_type,  // the data header's media type is not one of the formats
    record_cut,      // the file ends inside the record of `track`: the program's read fails
};

// A tolerated oddity: the program writes the file all the same, in the way each kind says.
enum class NoteKind : uint8_t {
    unknown_encoding,   // a 3-byte record: the track is the previous one again
    packed_empty,       // packed_length 0: the track is the previous one again
    packed_short,       // the packed data ends before the track is full: the rest is kept
    packed_past_data,   // a run reaches past the packed data: decoding stops there
    packed_past_track,  // a run carries the track past its end: it is cut at the end
    packed_left_over,   // packed bytes left when the track is full: never used
    packed_too_long,    // packed_length above 18,432: only the first 18,432 bytes are decoded
    label_signature,    // a label header without "KOVA": written as a label image all the same
    left_over,          // bytes behind the label image: never read
};

struct ArchiveNote {
    NoteKind kind = NoteKind::unknown_encoding;
    bool label_image = false;
    std::size_t offset = 0;  // in the file: of the record, the label header or the bytes left over
    std::size_t track = 0;   // counted from 0: cylinder track / 2, head track % 2
    uint8_t encoding = 0;
    uint16_t packed_length = 0;
    PackedDecode packed;    // how the packed data fitted
    std::size_t count = 0;  // bytes left over behind the label image
    // Bytes of this track that no record of the file produced: what the diskette written
    // before this one left in the track buffer, taken as zeros.
    std::size_t from_before = 0;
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
    bool signature = true;   // the header begins with "KOVA"
    std::size_t offset = 0;  // in the file: of the header, or of the record at fault
    std::size_t track = 0;   // the track at fault, counted from 0
    std::size_t tracks_read = 0;
    bool checksum_matches = false;  // known only once every record has been read
    uint32_t computed_checksum = 0;
    uint16_t track_bytes = 0;  // of the image's geometry

    // The tracks as the program writes them, the whole image with the tracks not in the file as
    // zeros; empty when read for the checksum only.
    std::vector<uint8_t> image;
    EncodingUse raw, fill, packed_records, other;

    // Read through to its end, and its checksum that of the header.
    bool complete() const { return fault == ImageFault::none && checksum_matches; }
};

struct ArchiveRead {
    ImageRead data;
    std::optional<ImageRead> label;  // when the file goes on behind the data image
    std::vector<ArchiveNote> notes;  // in file order
    std::size_t size = 0;            // of the file, as far as it was read

    // What the program makes of the file: its data image written and proved (a data header
    // with its signature), and a label image behind it written and proved too.
    bool good() const { return data.signature && data.complete() && (!label || label->complete()); }
    // Good, and without any note: a clean file.
    bool good_strictly() const { return good() && notes.empty(); }
};

// The shape of the images of `media_type`, from the media table; nullopt for a type that is not
// one of the formats.
std::optional<ImageGeometry> image_geometry(unsigned media_type);

// Reads a whole archive file: the data image, and a label image when the file goes on behind it
// (read with the data image's media type, as the program writes it). Every record is read, also
// behind a data header without its signature, as long as the media type is known.
ArchiveRead read_archive(ArchiveSource& source, ImageUse use = ImageUse::keep_image);
ArchiveRead read_archive(std::span<const uint8_t> file, ImageUse use = ImageUse::keep_image);

}  // namespace kova
