#include "tools/json_text.h"

#include <cstdio>

#include "tools/utf8.h"

namespace kova::tool {
std::string json_string(std::string_view text) {
    std::string json = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c == '\n') {
            json += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            json += escape;
        } else if (c < 0x80) {
            json += static_cast<char>(c);
        } else if (std::size_t end = at;
                   const std::optional<char32_t> code = next_code_point(text, end)) {
            // C1 controls are valid JSON as they stand, but a reader that prints them would
            // hand them to its terminal.
            if (*code <= 0x9F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(*code));
                json += escape;
            } else {
                json.append(text.substr(at, end - at));
            }
            at = end;
            continue;
        } else {
            json += "\\ufffd";
        }
        ++at;
    }
    return json + "\"";
}

std::string json_name_member(std::string_view key, std::string_view value) {
    std::string member = json_string(key) + ": " + json_string(value);
    bool valid = true;
    for (std::size_t at = 0; at < value.size() && valid;) {
        valid = next_code_point(value, at).has_value();
    }
    if (!valid) {
        static constexpr char digits[] = "0123456789abcdef";
        std::string hex;
        for (char c : value) {
            hex += digits[static_cast<unsigned char>(c) >> 4];
            hex += digits[static_cast<unsigned char>(c) & 15];
        }
        member += ", " + json_string(std::string(key) + "_bytes") + ": \"" + hex + "\"";
    }
    return member;
}

std::string json_list(const std::vector<std::string>& items) {
    std::string json = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        json += (i ? ", " : "") + json_string(items[i]);
    }
    return json + "]";
}

}  // namespace kova::tool
