#pragma once
// JSON string literals for kovatool's machine-readable output.

#include <string>
#include <string_view>
#include <vector>

namespace kova::tool {

// `text` as a JSON string, quotes included, every control character (C1 too) escaped. Bytes that
// are not valid UTF-8 (file names may hold any) become U+FFFD, so that the output stays valid
// JSON.
std::string json_string(std::string_view text);

// `items` as a JSON array of strings.
std::string json_list(const std::vector<std::string>& items);

}  // namespace kova::tool
