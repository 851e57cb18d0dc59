#include "tools/disk_formats.h"

#include <algorithm>
#include <array>

#include "platform/ascii_case.h"

namespace kova::tool {
namespace {

struct FormatName {
    MediaType media_type;
    std::string_view name;
};

constexpr std::array<FormatName, 7> format_name_table{{
    {1, "360K"},
    {2, "1.2M"},
    {3, "720K"},
    {4, "1.44M"},
    {5, "160K"},
    {6, "180K"},
    {7, "320K"},
}};

std::array<DiskFormat, 7> build_formats() {
    std::array<DiskFormat, 7> formats{};
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const FormatName& named = format_name_table[i];
        const MediaGeometry& row = *media_geometry(named.media_type);
        const ImageGeometry geometry = *image_geometry(named.media_type);
        formats[i] = {named.media_type, named.name,
                      std::size_t{row.heads} * row.cylinders * geometry.track_bytes, row.heads == 1,
                      geometry};
    }
    return formats;
}

const std::array<DiskFormat, 7>& formats() {
    static const std::array<DiskFormat, 7> table = build_formats();
    return table;
}

}  // namespace

std::span<const DiskFormat> disk_formats() {
    return formats();
}

const DiskFormat* format_of_image_size(std::size_t bytes) {
    for (const DiskFormat& format : formats()) {
        if (format.image_bytes == bytes) {
            return &format;
        }
    }
    return nullptr;
}

const DiskFormat* format_named(std::string_view name) {
    for (const DiskFormat& format : formats()) {
        if (same_ignoring_case(format.name, name)) {
            return &format;
        }
    }
    return nullptr;
}

const DiskFormat* format_of_media_type(unsigned media_type) {
    for (const DiskFormat& format : formats()) {
        if (format.media_type == media_type) {
            return &format;
        }
    }
    return nullptr;
}

std::string_view format_names() {
    return "160K, 180K, 320K, 360K, 720K, 1.2M, 1.44M";
}

std::string not_an_image_size() {
    return " is not the size of a diskette image (" + std::string(format_names()) + ")";
}

std::span<const uint8_t> archive_image_of(const DiskFormat& format, std::span<const uint8_t> disk,
                                          std::vector<uint8_t>& scratch) {
    if (!format.single_sided) {
        return disk;
    }
    const std::size_t track = format.geometry.track_bytes;
    scratch.clear();
    for (std::size_t offset = 0; offset < disk.size(); offset += track) {
        scratch.insert(scratch.end(), disk.begin() + offset, disk.begin() + offset + track);
        scratch.insert(scratch.end(), track, head_1_filler);
    }
    return scratch;
}

bool to_disk_image(const DiskFormat& format, std::vector<uint8_t>& image,
                   std::size_t checked_tracks) {
    if (!format.single_sided) {
        return true;
    }
    const std::size_t track = format.geometry.track_bytes;
    const std::size_t tracks = image.size() / track;
    for (std::size_t head_1 = 1; head_1 < std::min(tracks, checked_tracks); head_1 += 2) {
        const auto start = image.begin() + head_1 * track;
        if (!std::all_of(start, start + track, [](uint8_t b) { return b == head_1_filler; })) {
            return false;
        }
    }
    for (std::size_t head_0 = 0; head_0 + 1 < tracks; head_0 += 2) {
        std::copy_n(image.begin() + head_0 * track, track, image.begin() + head_0 / 2 * track);
    }
    image.resize(tracks / 2 * track);
    return true;
}

}  // namespace kova::tool
