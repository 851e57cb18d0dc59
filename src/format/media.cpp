#include "format/media.h"

namespace kova {
namespace {

constexpr std::array<std::string_view, highest_media_type + 1> media_names{
    "Unknown",    "360 Kbyte", "1.2 Mbyte", "720 Kbyte",
    "1.44 Mbyte", "160 Kbyte", "180 Kbyte", "320 Kbyte",
};

}  // namespace

const std::array<MediaGeometry, 8> media_table{{
    {1, 0xFD, 2, 9, 40},
    {2, 0xF9, 2, 15, 80},
    {3, 0xF9, 2, 9, 80},
    {4, 0xF0, 2, 18, 80},
    {5, 0xFE, 1, 8, 40},
    {6, 0xFC, 1, 9, 40},
    {7, 0xFF, 2, 8, 40},
    {0, 0, 0, 0, 0},
}};

const MediaGeometry* media_geometry(MediaType media_type) {
    for (const MediaGeometry& row : media_table) {
        if (row.type == 0) {
            break;
        }
        if (row.type == media_type) {
            return &row;
        }
    }
    return nullptr;
}

std::string_view media_name(unsigned media_type) {
    // A header may carry any type byte; past the table it is as unknown as type 0.
    return media_type < media_names.size() ? media_names[media_type] : media_names[0];
}

}  // namespace kova
