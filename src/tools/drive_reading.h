#pragma once
// Reading a whole diskette from a drive, track by track, as a careful copier does: a track that
// cannot be read is read again, then sector by sector, so that only the sectors that cannot be
// read at all are missing, and each of them is named.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drive.h"
#include "tools/tool_output.h"

namespace kova::tool {

// A sector of a diskette: cylinder and head counted from 0, the sector from 1 as on the track.
struct SectorPlace {
    uint16_t cylinder = 0;
    uint16_t head = 0;
    uint16_t sector = 1;
    bool operator==(const SectorPlace&) const = default;
};

// "cylinder 3 head 1 sector 7"
std::string sector_name(const SectorPlace& place);
// "cylinder 3 head 1"
std::string track_place_name(uint16_t cylinder, uint16_t head);
// "1 sector", "18 sectors"
std::string sector_count(std::size_t count);

// A diskette as it was read.
struct DriveRead {
    MediumGeometry geometry{};
    // Every track in the order cylinder, head (head 0 only on a single-sided diskette); the
    // sectors that could not be read hold zeros.
    std::vector<uint8_t> image;
    std::vector<SectorPlace> unreadable;  // in the order of the diskette
};

// A failure naming `path` when not one sector of the diskette read from it could be read.
Status check_something_read(const std::string& path, const DriveRead& read);

// Reads the whole diskette in `drive`, which holds one: each track in one read, one that fails
// `retries` more times, and then sector by sector. Draws its progress (cylinder and head, tracks
// left) on the error stream when that is a terminal. Fails only when interrupted.
Status read_drive(Drive& drive, unsigned retries, ToolOutput& output, DriveRead& read);

// Reads again the sectors that `wanted` marks (a flag for each logical sector) into read.image,
// which holds the whole diskette as an earlier reading left it: each run of wanted sectors on a
// track in one read, with its retries, and then sector by sector. What cannot be read stays as it
// was, and read.unreadable names it. Fails only when interrupted.
Status read_sectors_again(Drive& drive, unsigned retries, const std::vector<bool>& wanted,
                          ToolOutput& output, DriveRead& read);

}  // namespace kova::tool
