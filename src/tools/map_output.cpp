#include "tools/map_output.h"

#include "tools/file_access.h"
#include "tools/local_time.h"
#include "tools/map_svg.h"
#include "tools/map_text.h"

namespace kova::tool {

void draw_map(ToolOutput& output, const SectorMap& map, bool asked, bool out_carries_data) {
    std::ostream& stream = out_carries_data ? output.err : output.out;
    const bool terminal = out_carries_data ? output.err_is_terminal : output.out_is_terminal;
    const unsigned columns = out_carries_data ? output.err_columns : output.out_columns;
    if (output.quiet || (!asked && (!terminal || columns < map.geometry.cylinders))) {
        return;
    }
    stream << map_text(map, terminal && terminal_shows_colour()) << std::flush;
}

Status check_picture_path(const FileTransaction& files, const std::string& path) {
    if (path == standard_stream) {
        return Status::failure(exit_usage, "--svg needs a file, not standard output");
    }
    return files.check_free(path);
}

Status add_map_picture(FileTransaction& files, const std::string& path, const SectorMap& map,
                       const std::string& title) {
    const std::string svg = map_svg(map, title, local_time_now(false));
    return files.add(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(svg.data()), svg.size()));
}

}  // namespace kova::tool
