#pragma once
// DOS paths on a Linux file system: names found without regard to case, as DOS finds them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kova::linux_provider {

// The existing path that `dos_path` (`\` or `/` between its parts) names when every part is
// compared without regard to case: a part that exists as written is taken as it is, otherwise
// the first entry of its directory, in name order, that differs only in case. nullopt when a
// part is found nowhere. An empty path names the current directory (".").
std::optional<std::string> resolve_dos_path(std::string_view dos_path);

// The names of the regular files (symbolic links followed) in `directory` that match the DOS
// pattern `pattern`, in name order. Empty when there are none or the directory cannot be read.
std::vector<std::string> matching_files(const std::string& directory, std::string_view pattern);

}  // namespace kova::linux_provider
