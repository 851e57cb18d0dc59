#include "tools/fault_text.h"

#include <cstdio>

#include "format/track_record.h"

namespace kova::tool {
namespace {

std::string record_place(std::size_t track, std::size_t offset) {
    return " in " + track_name(track) + " (record at byte " + std::to_string(offset) + ")";
}

std::string image_fault(const ImageRead& read, bool label_image) {
    const std::string image = label_image ? "label image: " : "";
    switch (read.fault) {
        case ImageFault::none:
            break;
        case ImageFault::header_cut:
            return image + "the file ends inside the header at byte " +
                   std::to_string(read.offset) + " (" + std::to_string(header_bytes) +
                   " bytes long)";
        case ImageFault::bad_media_type:
            return image + "unknown media type " + std::to_string(read.header.media_type());
        case ImageFault::record_cut:
            return image + "the file ends inside " + track_name(read.track) + " (record at byte " +
                   std::to_string(read.offset) + ")";
    }
    if (!read.checksum_matches) {
        return image + "stored checksum " + hex32(read.header.stored_checksum()) + ", computed " +
               hex32(read.computed_checksum);
    }
    return "";
}

// What the program does with the bytes of a track that the record leaves as they were.
std::string kept_bytes(const ArchiveNote& note, uint16_t track_bytes, const char* kept) {
    if (note.from_before == 0) {
        return std::string("kova keeps ") + kept;
    }
    if (note.from_before == track_bytes) {
        return "kova keeps the track of the diskette written before this one (taken as zeros, "
               "this file first in a run)";
    }
    return std::string("kova keeps ") + kept + ", " + std::to_string(note.from_before) +
           " bytes of which are those of the diskette written before this one (taken as zeros, "
           "this file first in a run)";
}

std::string note_text(const ArchiveNote& note, uint16_t track_bytes) {
    const std::string where = record_place(note.track, note.offset);
    const PackedDecode& packed = note.packed;
    switch (note.kind) {
        case NoteKind::unknown_encoding:
            return "an unknown encoding " + std::to_string(note.encoding) + where + ": " +
                   kept_bytes(note, track_bytes, "the previous track");
        case NoteKind::packed_empty:
            return "packed length 0" + where + ": " +
                   kept_bytes(note, track_bytes, "the previous track");
        case NoteKind::packed_short:
            return "packed data giving " + std::to_string(packed.produced) +
                   " bytes for a track of " + std::to_string(track_bytes) + where + ": " +
                   kept_bytes(note, track_bytes, "the rest of the previous track");
        case NoteKind::packed_past_data: {
            std::string text =
                "packed data reaching past its " +
                std::to_string(std::min<std::size_t>(note.packed_length, max_packed_bytes)) +
                " bytes (run at packed byte " + std::to_string(packed.fault_offset) + ")" + where +
                ": kova stops decoding there";
            if (packed.produced < track_bytes) {
                text += "; " + kept_bytes(note, track_bytes, "the rest of the previous track");
            }
            return text;
        }
        case NoteKind::packed_past_track:
            return "a packed run past the end of the track (run at packed byte " +
                   std::to_string(packed.fault_offset) + ")" + where +
                   ": kova cuts it at the end of the track";
        case NoteKind::packed_left_over:
            return "packed data with " + std::to_string(note.packed_length - packed.consumed) +
                   " bytes left over after the track" + where + ": kova ignores them";
        case NoteKind::packed_too_long:
            return "packed length " + std::to_string(note.packed_length) + " above " +
                   std::to_string(max_packed_bytes) + where + ": kova decodes the first " +
                   std::to_string(max_packed_bytes) + " bytes";
        case NoteKind::label_signature:
            return "header without the \"KOVA\" signature at byte " + std::to_string(note.offset) +
                   ": kova writes it as the label image all the same";
        case NoteKind::left_over:
            return std::to_string(note.count) + " bytes behind the label image at byte " +
                   std::to_string(note.offset) + ": kova never reads them";
    }
    return "";
}

}  // namespace

std::string track_name(std::size_t track) {
    return "cylinder " + std::to_string(track / 2) + " head " + std::to_string(track % 2);
}

std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::vector<std::string> describe_archive_faults(const ArchiveRead& archive) {
    std::vector<std::string> faults;
    if (archive.data.fault != ImageFault::header_cut && !archive.data.signature) {
        faults.push_back("bad signature at byte 0 (not \"KOVA\"): kova does not open the file");
    }
    if (std::string fault = image_fault(archive.data, false); !fault.empty()) {
        faults.push_back(fault);
    }
    if (archive.label) {
        if (std::string fault = image_fault(*archive.label, true); !fault.empty()) {
            faults.push_back(fault);
        }
    }
    return faults;
}

std::vector<std::string> describe_archive_notes(const ArchiveRead& archive) {
    std::vector<std::string> notes;
    for (const ArchiveNote& note : archive.notes) {
        notes.push_back((note.label_image ? "label image: " : "") +
                        note_text(note, archive.data.track_bytes));
    }
    return notes;
}

}  // namespace kova::tool
