#pragma once
// DOS file-name rules that both providers share: wildcard matching without regard to case, and
// paths that may use `\` or `/`.

#include <string>
#include <string_view>

namespace kova {

// True when `name` (a bare file name) matches `pattern` as a DOS search does: the part before
// the last dot and the part after it are matched separately, `*` matching any run of characters
// and `?` any one character, letters without regard to case. A name without a dot has an empty
// extension.
bool dos_name_matches(std::string_view pattern, std::string_view name);

// A search path split into its directory (with `/` separators, empty for the current directory)
// and the name pattern behind the last `\`, `/` or drive colon.
struct SearchPath {
    std::string directory;
    std::string pattern;
};
SearchPath split_search_path(std::string_view path);

// `path` with every `\` turned into `/`.
std::string to_slash_path(std::string_view path);

}  // namespace kova
