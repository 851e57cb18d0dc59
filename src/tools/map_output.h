#pragma once
// The maps of a diskette that compare and read give under their report: the text map on a
// terminal (--map-view draws it anywhere), and with --svg FILE the picture, made whole or not
// at all with the command's other files.

#include <string>

#include "tools/file_transaction.h"
#include "tools/sector_map.h"
#include "tools/tool_output.h"

namespace kova::tool {

// Draws the text map of `map` on output.out when that is a terminal at least as wide as the map,
// or anywhere when `asked`; with `out_carries_data` on the error stream in its place. In colour
// on a terminal that shows colour.
void draw_map(ToolOutput& output, const SectorMap& map, bool asked, bool out_carries_data);

// Adds the picture of `map`, with `title` and the date under it, to `files` as `path`; checked
// before, with the transaction's other files, by check_picture_path.
Status add_map_picture(FileTransaction& files, const std::string& path, const SectorMap& map,
                       const std::string& title);

// Refuses a picture path that the transaction would refuse, or standard output.
Status check_picture_path(const FileTransaction& files, const std::string& path);

}  // namespace kova::tool
