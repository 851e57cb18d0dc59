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

// `"key": ` and `value` as a JSON string, for a name from outside (a path); where its bytes are
// not valid UTF-8, which the string shows with U+FFFD, also `, "key_bytes": ` and the name's
// bytes in hexadecimal, so that a script can name the file again (`xxd -r -p`).
std::string json_name_member(std::string_view key, std::string_view value);

// `items` as a JSON array of strings.
std::string json_list(const std::vector<std::string>& items);

}  // namespace kova::tool
