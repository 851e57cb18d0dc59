#pragma once
// Whole files in and out, with errors that name the file and the cause.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/tool_status.h"

namespace kova::tool {

Status read_whole_file(const std::string& path, std::vector<uint8_t>& bytes);

// Writes `bytes` as `path`. They go to a temporary file beside it first and are synced, then the
// file takes its name, so that a failed or interrupted write leaves no partial file under that
// name. An existing file is replaced only with `overwrite`.
Status write_whole_file(const std::string& path, std::span<const uint8_t> bytes, bool overwrite);

// Makes `path` a directory unless it is one already.
Status make_directory(const std::string& path);

bool is_directory(const std::string& path);
// Whether anything (a file, a directory, a dangling link) has this name.
bool path_exists(const std::string& path);

// The regular files in `directory` (bare names), in name order.
Status list_files(const std::string& directory, std::vector<std::string>& names);

// The last component of `path`.
std::string base_name(const std::string& path);

// `directory` joined with `name`; `name` alone when `directory` is empty.
std::string join_path(const std::string& directory, const std::string& name);

}  // namespace kova::tool
