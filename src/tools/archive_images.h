#pragma once
// The images extract writes of one archive file: its data image and its label image, decoded
// exactly as kova writes them onto the diskettes, each as the diskette image file holds it (head
// 0 only for 160K and 180K), with what is wrong with the archive and the notes of what kova does
// with its oddities.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/disk_formats.h"
#include "tools/tool_output.h"
#include "tools/tool_status.h"

namespace kova::tool {

struct ExtractRules {
    bool strict = false;      // every note is damage
    bool keep = false;        // the images of a damaged archive too, full size
    bool both_heads = false;  // 160K and 180K: the head-1 tracks as well
};

struct ArchiveImage {
    bool label = false;
    std::vector<uint8_t> bytes;
    // The tracks that are not in the file and are zeros in the image ("cylinder 3 head 1 to
    // cylinder 39 head 1"); empty when every track is.
    std::string missing_tracks;
};

struct ArchiveImages {
    const DiskFormat* format = nullptr;
    std::vector<std::string> faults;   // its damage, with --strict its notes too
    std::vector<std::string> notes;    // the notes that are not damage
    std::vector<ArchiveImage> images;  // data image first; none of a damaged archive not kept
    bool has_label = false;            // the file goes on behind its data image
    std::optional<uint8_t> disk_number;
    std::optional<uint8_t> disk_count;
};

// Reads the archive at `path` ("-" for standard input). A failure when it cannot be read, when
// a damaged archive kept has no image to write, and (exit code 3) when the head-1 tracks of a
// single-sided image hold data that the image would lose.
Status archive_images(const std::string& path, const ExtractRules& rules, ArchiveImages& result);

// The notes (unless they are not wanted) and the faults of reading the archive at `path`.
void report_reading(const std::string& path, const ArchiveImages& archive, bool notes,
                    ToolOutput& output);
// The tracks of `image` that were not in the archive, for the file `name` it is written to.
void report_missing_tracks(const std::string& name, const ArchiveImage& image, ToolOutput& output);

}  // namespace kova::tool
