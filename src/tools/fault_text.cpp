#include "tools/fault_text.h"

#include <cstdio>

#include "archive/track_record.h"

namespace kova::tool {
namespace {

std::string track_place(const ImageRead& read) {
    return "cylinder " + std::to_string(read.track / 2) + " head " + std::to_string(read.track % 2);
}

std::string record_place(const ImageRead& read) {
    return " in " + track_place(read) + " (record at byte " + std::to_string(read.offset) + ")";
}

std::string packed_fault(const ImageRead& read) {
    const PackedDecode& packed = read.packed;
    switch (packed.fault) {
        case PackedFault::past_data:
            return "packed data reaching past its " + std::to_string(read.packed_length) +
                   " bytes (run at packed byte " + std::to_string(packed.fault_offset) + ")";
        case PackedFault::left_over:
            return "packed data with " + std::to_string(read.packed_length - packed.consumed) +
                   " bytes left over after the track";
        default:
            return "packed data giving " + std::to_string(packed.produced) + " bytes";
    }
}

}  // namespace

std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string describe_image_fault(const ImageRead& read, bool label_image) {
    const std::string image = label_image ? "label image: " : "";
    switch (read.fault) {
        case ImageFault::none:
            return "";
        case ImageFault::header_cut:
            return image + "the file ends inside the header at byte " + std::to_string(read.offset);
        case ImageFault::bad_signature:
            return image + "bad signature at byte " + std::to_string(read.offset) +
                   " (not \"KOVA\")";
        case ImageFault::bad_media_type:
            return image + "unknown media type " + std::to_string(read.header.media_type());
        case ImageFault::record_cut:
            return image + "the file ends inside " + track_place(read);
        case ImageFault::unknown_encoding:
            return image + "an unknown encoding " + std::to_string(read.encoding) + " at byte " +
                   std::to_string(read.offset + record_prefix_bytes) + " (" + track_place(read) +
                   ")";
        case ImageFault::packed_too_long:
            return image + "packed length " + std::to_string(read.packed_length) + " above " +
                   std::to_string(max_packed_bytes) + record_place(read);
        case ImageFault::packed_mismatch:
            return image + packed_fault(read) + " for a track of " +
                   std::to_string(read.track_bytes) + record_place(read);
        case ImageFault::checksum_mismatch:
            return image + "stored checksum " + hex32(read.header.stored_checksum()) +
                   ", computed " + hex32(read.computed_checksum);
    }
    return image + "damaged";
}

std::vector<std::string> describe_archive_faults(const ArchiveRead& archive) {
    std::vector<std::string> faults;
    if (!archive.data.good()) {
        faults.push_back(describe_image_fault(archive.data, false));
    }
    if (archive.label && !archive.label->good()) {
        faults.push_back(describe_image_fault(*archive.label, true));
    }
    if (archive.left_over > 0) {
        faults.push_back(std::to_string(archive.left_over) + " bytes left over after the images");
    }
    return faults;
}

}  // namespace kova::tool
