#pragma once
// The diskettes pack reads from drives: each drive is read whole, once, when pack checks its
// inputs, and its image is kept until the archive is built. A diskette with sectors that cannot
// be read is refused, each of them named, unless pack goes on with zeros in their place.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "tools/disk_formats.h"
#include "tools/drive_reading.h"
#include "tools/tool_output.h"

namespace kova::tool {

class DriveImages {
  public:
    // Reads drives with `retries` retries of a track; `keep_going` packs the sectors that cannot
    // be read as zeros instead of refusing the diskette.
    DriveImages(ToolOutput& output, unsigned retries, bool keep_going)
        : output_(output), retries_(retries), keep_going_(keep_going) {}

    // When `path` names a drive: reads its diskette whole, names every sector that cannot be
    // read on the error stream, and sets `format` to the diskette's format. Leaves `format` null
    // for a path that names no drive. Fails for an empty drive, a diskette of no format, a
    // drive named twice, and (unless going on) sectors that cannot be read.
    Status read(const std::string& path, const DiskFormat*& format);

    // Whether read() found a drive at `path`.
    bool holds(const std::string& path) const { return reads_.count(path) != 0; }
    // The diskette read from the drive at `path`, as an image file holds it.
    std::span<const uint8_t> image(const std::string& path) const;

    // Once the archives are made: a line for every drive whose diskette had sectors packed as
    // zeros, and the exit code that tells of them (good when there was none).
    Status outcome() const;

  private:
    ToolOutput& output_;
    unsigned retries_;
    bool keep_going_;
    std::map<std::string, DriveRead> reads_;
};

}  // namespace kova::tool
