#pragma once
// Files in: whole input files, read once, from a path or from standard input ("-"); and the
// directories kovatool reads or makes.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_status.h"

namespace kova::tool {

// The name that stands for standard input or output.
constexpr const char* standard_stream = "-";

// Reads the whole of `path` into `bytes` (which keeps its capacity for the next file), or all of
// standard input for "-", but never more than `limit` bytes: a file larger than that is refused
// without being read, and standard input once it has given one byte more ("PATH: N bytes" or
// "PATH: more than LIMIT bytes", then `refusal`; exit code 3). A path that is not a regular file
// (a directory, a FIFO, a device) is refused at once, without waiting for it; so is standard
// input when it is a terminal.
Status read_whole_file(const std::string& path, std::vector<uint8_t>& bytes, std::size_t limit,
                       std::string_view refusal);

// Opens `path` for reading, or takes standard input for "-", refused as read_whole_file refuses
// them: the descriptor in `fd`, to be given to close_input, and its status in `info`.
Status open_input(const std::string& path, int& fd, struct stat& info);
// Closes what open_input opened; standard input stays open.
void close_input(const std::string& path, int fd);

// The size of the regular file `path` (not "-"), refused as read_whole_file refuses what is not
// one.
Status input_file_size(const std::string& path, std::size_t& size);

// Makes `path` a directory, with every missing parent, unless it is one already. The
// directories made are added to `made`, parents first.
Status make_directories(const std::string& path, std::vector<std::string>& made);

// Whether `path` is a directory, or a link to one.
bool is_directory(const std::string& path);
// Whether anything (a file, a directory, a dangling link) has this name.
bool path_exists(const std::string& path);

// The regular files in `directory` (bare names), in name order.
Status list_files(const std::string& directory, std::vector<std::string>& names);

// The last component of `path`.
std::string base_name(const std::string& path);

// `directory` joined with `name`; `name` alone when `directory` is empty.
std::string join_path(const std::string& directory, const std::string& name);

// "PATH: DOING: the reason of errno".
Status errno_failure(const std::string& path, const char* doing);

}  // namespace kova::tool
