#include "platform/drive.h"

#include <array>

namespace kova {
namespace {

struct Format {
    MediumGeometry geometry;
    uint8_t native_drive;
};

constexpr std::array<Format, 7> formats{{
    {{40, 1, 8}, drive_type_360k},    // 160K
    {{40, 1, 9}, drive_type_360k},    // 180K
    {{40, 2, 8}, drive_type_360k},    // 320K
    {{40, 2, 9}, drive_type_360k},    // 360K
    {{80, 2, 9}, drive_type_720k},    // 720K
    {{80, 2, 15}, drive_type_1200k},  // 1.2M
    {{80, 2, 18}, drive_type_1440k},  // 1.44M
}};

bool is_40_cylinder(const MediumGeometry& medium) {
    return medium.cylinders == 40 && medium.sectors_per_track <= 9;
}

bool is_80_cylinder(const MediumGeometry& medium, uint16_t sectors_per_track) {
    return medium.cylinders == 80 && medium.sectors_per_track == sectors_per_track;
}

}  // namespace

std::optional<MediumGeometry> geometry_for_image_size(uint64_t bytes) {
    for (const Format& format : formats) {
        if (uint64_t{format.geometry.total_sectors()} * 512 == bytes) {
            return format.geometry;
        }
    }
    return std::nullopt;
}

uint8_t native_drive_type(const MediumGeometry& medium) {
    for (const Format& format : formats) {
        if (format.geometry == medium) {
            return format.native_drive;
        }
    }
    return drive_type_none;
}

bool drive_reads_medium(uint8_t drive_type, const MediumGeometry& medium) {
    switch (drive_type) {
        case drive_type_none:
            return false;
        case drive_type_360k:
            return is_40_cylinder(medium);
        case drive_type_1200k:
            return is_40_cylinder(medium) || is_80_cylinder(medium, 15);
        case drive_type_720k:
            return is_80_cylinder(medium, 9);
        case drive_type_1440k:
            return is_80_cylinder(medium, 9) || is_80_cylinder(medium, 18);
        default:
            return true;
    }
}

}  // namespace kova
