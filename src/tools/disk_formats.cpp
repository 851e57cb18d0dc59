#include "tools/disk_formats.h"

#include <algorithm>
#include <array>
#include <cctype>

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

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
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
        if (same_name(format.name, name)) {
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

std::vector<uint8_t> archive_image_of(const DiskFormat& format, std::span<const uint8_t> disk) {
    if (!format.single_sided) {
        return std::vector<uint8_t>(disk.begin(), disk.end());
    }
    const std::size_t track = format.geometry.track_bytes;
    std::vector<uint8_t> image;
    image.reserve(format.geometry.image_bytes());
    for (std::size_t offset = 0; offset < disk.size(); offset += track) {
        image.insert(image.end(), disk.begin() + offset, disk.begin() + offset + track);
        image.insert(image.end(), track, head_1_filler);
    }
    return image;
}

bool disk_image_of(const DiskFormat& format, std::span<const uint8_t> archive_image,
                   std::vector<uint8_t>& disk, std::size_t checked_tracks) {
    if (!format.single_sided) {
        disk.assign(archive_image.begin(), archive_image.end());
        return true;
    }
    const std::size_t track = format.geometry.track_bytes;
    disk.clear();
    disk.reserve(format.image_bytes);
    for (std::size_t offset = 0; offset + 2 * track <= archive_image.size(); offset += 2 * track) {
        const auto head_0 = archive_image.begin() + offset;
        const bool checked = offset / track + 1 < checked_tracks;
        if (checked && !std::all_of(head_0 + track, head_0 + 2 * track,
                                    [](uint8_t b) { return b == head_1_filler; })) {
            return false;
        }
        disk.insert(disk.end(), head_0, head_0 + track);
    }
    return true;
}

}  // namespace kova::tool
