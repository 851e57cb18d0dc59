#include "tools/shown_text.h"

#include <cstdio>

#include "tools/utf8.h"

namespace kova::tool {
namespace {

void append_escape(std::string& out, const char* format, unsigned value) {
    char escape[12];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

// Code points that change how the terminal lays out or reads what follows: C1 controls, line
// and paragraph separators, and the marks that reorder text or hide it.
bool invisible_control(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
           (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

}  // namespace

std::string shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\') {
                out += '\\';
            }
            out += static_cast<char>(c);
            ++at;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            switch (c) {
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case 0x1B:
                    out += "\\e";
                    break;
                default:
                    append_escape(out, "\\x%02X", c);
            }
            ++at;
            continue;
        }
        std::size_t end = at;
        const std::optional<char32_t> code = next_code_point(text, end);
        if (!code) {
            append_escape(out, "\\x%02X", c);
            ++at;
        } else if (invisible_control(*code)) {
            append_escape(out, "\\u%04X", static_cast<unsigned>(*code));
            at = end;
        } else {
            out.append(text.substr(at, end - at));
            at = end;
        }
    }
    return out;
}

}  // namespace kova::tool
