#pragma once
// The seven diskette formats, their geometry and the boot-sector values that identify them.

#include <array>
#include <cstdint>
#include <string_view>

namespace kova {

using MediaType = uint16_t;  // 0 unknown, 1 to 7 the formats below

struct MediaGeometry {
    uint16_t type;
    uint16_t media_descriptor;  // only the low 8 bits are compared
    uint16_t heads;
    uint16_t sectors_per_track;
    uint16_t cylinders;

    uint32_t total_sectors() const { return uint32_t{cylinders} * heads * sectors_per_track; }
};

// Rows 0 to 6 and an end row of zeros.
extern const std::array<MediaGeometry, 8> media_table;

constexpr int highest_media_type = 7;

// The row of `media_table` for a media type; null for 0 and for any type no row carries.
const MediaGeometry* media_geometry(MediaType media_type);

// The display name of a media type; "Unknown" for 0 and for any type past the table.
std::string_view media_name(unsigned media_type);

}  // namespace kova
