#pragma once
// JSON string literals for kovatool's machine-readable output.

#include <string>
#include <string_view>

namespace kova::tool {

// `text` as a JSON string, quotes included. Bytes that are not valid UTF-8 (file names may hold
// any) become U+FFFD, so that the output stays valid JSON.
std::string json_string(std::string_view text);

}  // namespace kova::tool
