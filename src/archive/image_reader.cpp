#include "archive/image_reader.h"

#include <algorithm>
#include <string_view>

#include "archive/checksum.h"
#include "archive/track_record.h"
#include "diskette/media.h"
#include "platform/disk.h"
#include "platform/little_endian.h"

namespace kova {
namespace {

void count_use(EncodingUse& use, std::size_t bytes) {
    ++use.records;
    use.bytes += bytes;
}

// What reading the records needs besides the file: the track buffer packed records decode into
// and the checksum so far.
struct RecordReading {
    std::vector<uint8_t> track;
    ImageUse use;
    uint32_t position = 0;
    uint32_t checksum = 0;

    // Adds a track of `bytes` to the checksum and, when the image is kept, to the image.
    void add(ImageRead& read, std::span<const uint8_t> bytes) {
        checksum += checksum_add(position, bytes);
        if (use == ImageUse::keep_image) {
            read.image.insert(read.image.end(), bytes.begin(), bytes.end());
        }
    }
};

// Reads the record at read.end for track `index` and adds the track to the image; false at a
// fault.
bool read_record(std::span<const uint8_t> file, std::size_t index, RecordReading& reading,
                 ImageRead& read) {
    const std::size_t start = read.end;
    const std::size_t left = file.size() - start;
    const std::size_t track_bytes = reading.track.size();
    auto fault = [&](ImageFault what) {
        read.fault = what;
        read.offset = start;
        read.track = index;
        return false;
    };
    if (left < record_head_bytes) {
        return fault(ImageFault::record_cut);
    }
    const uint8_t encoding = file[start + record_prefix_bytes];
    read.encoding = encoding;
    const std::span<const uint8_t> body = file.subspan(start + record_head_bytes);
    std::size_t length = record_head_bytes;
    switch (encoding) {
        case static_cast<uint8_t>(TrackEncoding::raw):
            if (body.size() < track_bytes) {
                return fault(ImageFault::record_cut);
            }
            reading.add(read, body.first(track_bytes));
            length += track_bytes;
            count_use(read.raw, length);
            break;
        case static_cast<uint8_t>(TrackEncoding::fill):
            if (body.empty()) {
                return fault(ImageFault::record_cut);
            }
            reading.checksum +=
                checksum_fill(reading.position, body[0], static_cast<uint32_t>(track_bytes));
            if (reading.use == ImageUse::keep_image) {
                read.image.insert(read.image.end(), track_bytes, body[0]);
            }
            length += 1;
            count_use(read.fill, length);
            break;
        case static_cast<uint8_t>(TrackEncoding::packed): {
            if (body.size() < 2) {
                return fault(ImageFault::record_cut);
            }
            read.packed_length = get_le16(body, 0);
            if (read.packed_length > max_packed_bytes) {
                return fault(ImageFault::packed_too_long);
            }
            if (body.size() - 2 < read.packed_length) {
                return fault(ImageFault::record_cut);
            }
            read.packed = decode_packed(body.subspan(2, read.packed_length), reading.track,
                                        static_cast<uint16_t>(track_bytes));
            if (read.packed.fault != PackedFault::none) {
                return fault(ImageFault::packed_mismatch);
            }
            reading.add(read, reading.track);
            length += 2 + read.packed_length;
            count_use(read.packed_records, length);
            break;
        }
        default:
            count_use(read.other, length);
            return fault(ImageFault::unknown_encoding);
    }
    read.end = start + length;
    return true;
}

}  // namespace

ImageRead read_image_header(std::span<const uint8_t> file, std::size_t offset,
                            bool check_signature) {
    ImageRead read;
    read.offset = offset;
    read.end = offset;
    if (offset > file.size() || file.size() - offset < header_bytes) {
        read.fault = ImageFault::header_cut;
        return read;
    }
    std::copy_n(file.begin() + offset, header_bytes, read.header.bytes.begin());
    read.end = offset + header_bytes;
    if (check_signature && !read.header.has_signature()) {
        read.fault = ImageFault::bad_signature;
    }
    return read;
}

void read_image_records(std::span<const uint8_t> file, ImageGeometry geometry, ImageRead& read,
                        ImageUse use) {
    // A packed track that decodes without a fault produces every byte of the track, so what the
    // buffer held before never shows; raw and fill tracks are summed from the record itself.
    RecordReading reading{std::vector<uint8_t>(geometry.track_bytes, 0), use};
    read.track_bytes = geometry.track_bytes;
    const std::size_t tracks = std::size_t{2} * geometry.cylinders;
    if (use == ImageUse::keep_image) {
        read.image.reserve(geometry.image_bytes());
    }
    for (std::size_t index = 0; index < tracks; ++index) {
        if (!read_record(file, index, reading, read)) {
            return;
        }
    }
    read.computed_checksum = reading.checksum;
    if (read.computed_checksum != read.header.stored_checksum()) {
        read.fault = ImageFault::checksum_mismatch;
    }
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

ArchiveRead read_archive(std::span<const uint8_t> file, ImageUse use) {
    ArchiveRead archive;
    archive.data = read_image_header(file, 0, true);
    if (!archive.data.good()) {
        return archive;
    }
    const std::optional<ImageGeometry> geometry = image_geometry(archive.data.header.media_type());
    if (!geometry) {
        archive.data.fault = ImageFault::bad_media_type;
        return archive;
    }
    read_image_records(file, *geometry, archive.data, use);
    if (!archive.data.good() || archive.data.end == file.size()) {
        return archive;
    }
    // What follows is a label image when it begins like one; anything else is left over.
    const std::span<const uint8_t> rest = file.subspan(archive.data.end);
    const std::string_view signature = "KOVA";
    if (rest.size() < signature.size() ||
        !std::equal(signature.begin(), signature.end(), rest.begin())) {
        archive.left_over = rest.size();
        return archive;
    }
    archive.label = read_image_header(file, archive.data.end, true);
    if (archive.label->good()) {
        read_image_records(file, *geometry, *archive.label, use);
    }
    if (archive.label->good()) {
        archive.left_over = file.size() - archive.label->end;
    }
    return archive;
}

}  // namespace kova
