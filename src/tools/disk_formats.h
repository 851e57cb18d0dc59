#pragma once
// The seven diskette formats as kovatool names them, and the images of single-sided formats.
//
// An archive carries two records per cylinder for every format, so the image it holds of a
// single-sided format (160K, 180K) has a head-1 track behind every head-0 track. pack fills
// those tracks with F6h, the byte formatting leaves in a sector; extract writes only the head-0
// tracks, the image of the diskette itself, and refuses an archive whose head-1 tracks hold
// anything else unless asked to write both heads.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/image_reader.h"
#include "format/media.h"

namespace kova::tool {

constexpr uint8_t head_1_filler = 0xF6;

struct DiskFormat {
    MediaType media_type;
    std::string_view name;    // "360K", "1.44M", ...
    std::size_t image_bytes;  // of the diskette image file
    bool single_sided;
    ImageGeometry geometry;  // of the image in the archive
};

// The formats in media type order.
std::span<const DiskFormat> disk_formats();
// The format whose image file has `bytes` bytes, whose name is `name`, or whose media type is
// `media_type`; null for none.
const DiskFormat* format_of_image_size(std::size_t bytes);
const DiskFormat* format_named(std::string_view name);  // without regard to case
const DiskFormat* format_of_media_type(unsigned media_type);
// "160K, 180K, ..." for messages and help.
std::string_view format_names();
// The size of the largest diskette image file, 1.44M's: no input image is read beyond it.
constexpr std::size_t largest_image_bytes = 1474560;
// " is not the size of a diskette image (160K, ...)", behind a size.
std::string not_an_image_size();

// The archive image of a diskette image of `format` (of format.image_bytes bytes): `disk` itself
// for a double-sided format, else built in `scratch`.
std::span<const uint8_t> archive_image_of(const DiskFormat& format, std::span<const uint8_t> disk,
                                          std::vector<uint8_t>& scratch);

// Turns an archive image of `format` into the diskette image, in place. For a single-sided
// format the head-1 tracks are left out; false, with `image` unchanged, when one of the first
// `checked_tracks` tracks of head 1 holds anything but the filler, which would be lost.
bool to_disk_image(const DiskFormat& format, std::vector<uint8_t>& image,
                   std::size_t checked_tracks = SIZE_MAX);

}  // namespace kova::tool
