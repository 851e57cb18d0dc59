#pragma once
// The map of a reading kept between passes, in the mapfile format of GNU ddrescue as its manual
// documents it, so that ddrescuelog and the tools people know read it: comment lines behind "#",
// a status line "current_pos current_status current_pass", then one line "pos size status" for
// each block of bytes, blocks following each other from 0 to the end of the diskette, with "+"
// for a block read and "-" for bad sectors ("?" never tried, "*" not trimmed and "/" not scraped,
// which ddrescue writes, are read as not read).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_status.h"

namespace kova::tool {

struct RescueMap {
    std::vector<bool> read;  // for every sector of 512 bytes: whether it has been read
    unsigned passes = 0;     // the passes made so far

    std::size_t sectors_read() const;
};

// Reads the mapfile `text` of the diskette of `disk_bytes` bytes into `map`; a sector counts as
// read only when every byte of it is in a block marked "+". A text that is no mapfile, or one of
// another size of diskette, is refused (exit code 3), naming `path` and the line.
Status parse_rescue_map(const std::string& path, std::string_view text, std::size_t disk_bytes,
                        RescueMap& map);

// The mapfile of `map`, its heading comments naming the program and `command_line`, the time
// the pass started and now; every sector not read is a bad sector.
std::string rescue_map_text(const RescueMap& map, const std::string& command_line,
                            const std::string& started, const std::string& now);

}  // namespace kova::tool
