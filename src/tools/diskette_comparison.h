#pragma once
// A diskette compared with the image an archive file holds, track by track, as kova writes the
// image: what compare reports of one diskette, and of each diskette of a set.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/disk_formats.h"
#include "tools/sector_map.h"
#include "tools/tool_output.h"

namespace kova::tool {

// A track of the diskette that is not what the archive holds.
struct TrackDifference {
    uint16_t cylinder = 0;
    uint16_t head = 0;
    std::vector<uint16_t> unreadable_sectors{};  // from 1; empty when the track was read whole
    std::vector<uint16_t> differing_sectors{};   // from 1, every one that holds a difference
    std::size_t first_byte = 0;                  // of the track, where it first differs
    uint8_t diskette_byte = 0;
    uint8_t archive_byte = 0;
    std::size_t bytes_differing = 0;
};

struct Comparison {
    std::string archive;
    std::string diskette;
    bool label = false;
    const DiskFormat* format = nullptr;
    MediumGeometry diskette_geometry{};
    bool label_missing = false;  // asked for the label image of an archive that holds none
    bool same_format = false;
    std::size_t tracks = 0;
    std::vector<TrackDifference> differences;
    std::vector<std::string> notes;
    SectorMap map{MapKind::comparison, {}};  // every sector, when of the same format

    bool identical() const { return same_format && differences.empty(); }
    std::size_t unreadable() const;
};

// Reads the archive `comparison.archive` (its label image with comparison.label) and the
// diskette `comparison.diskette`, a drive or an image file, and compares them. A failure when
// they cannot be compared: an archive kova would not write in full (each fault on the error
// stream), a diskette that cannot be read at all. Notes go on the error stream unless
// `quiet_notes`.
Status compare_diskette(unsigned retries, bool quiet_notes, ToolOutput& output,
                        Comparison& comparison);

// "cylinder 3 head 1: 2 bytes differ, the first at byte 520 (sector 2): 0x00 where the archive
// holds 0x41", or "cylinder 3 head 1: sector 4 cannot be read".
std::string difference_text(const TrackDifference& difference);

// "diskette.img: a 720K diskette, but A._01 holds a 1.44M image", for diskettes of another
// format.
std::string other_format_text(const Comparison& comparison);

// The comparison as the members of a JSON object, without its braces.
std::string json_comparison_members(const Comparison& comparison);

}  // namespace kova::tool
