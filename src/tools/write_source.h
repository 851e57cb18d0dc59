#pragma once
// What kovatool write puts on a diskette: a diskette image file of one of the seven sizes, or the
// data image (or the label image) of an archive file, decoded and proved as kova writes it.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/disk_formats.h"
#include "tools/tool_output.h"

namespace kova::tool {

struct WriteSource {
    std::string what;  // "disk.img", "PROJECT._01", "the label image of PROJECT._01"
    const DiskFormat* format = nullptr;
    std::vector<uint8_t> image;  // the diskette image: head 0 only for 160K and 180K
};

// Reads `path` ("-" for standard input): an archive file when it begins with the archive
// signature, otherwise a diskette image. `label` takes the archive's label image. An archive
// that kova would not write in full is refused, each fault on the error stream.
Status read_write_source(const std::string& path, bool label, ToolOutput& output,
                         WriteSource& source);

}  // namespace kova::tool
