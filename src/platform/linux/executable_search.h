#pragma once
// Finding a program the way the shell does: a name with a `/` is a path, any other name is
// looked up in the directories of PATH.

#include <optional>
#include <string>
#include <string_view>

namespace kova::linux_provider {

// The path of the executable file `name` would run, or nullopt when there is none. `path_list`
// is the value of PATH (directories separated by `:`; an empty entry is the current directory).
std::optional<std::string> find_executable(std::string_view name, std::string_view path_list);

// The process's PATH, or the shell's default list when PATH is not set.
std::string search_path();

// find_executable with search_path().
std::optional<std::string> find_executable(std::string_view name);

}  // namespace kova::linux_provider
