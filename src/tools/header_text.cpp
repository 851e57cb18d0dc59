#include "tools/header_text.h"

#include <cstdio>
#include <optional>

#include "platform/code_page_437.h"
#include "tools/utf8.h"

namespace kova::tool {
namespace {

constexpr std::size_t tab_stop = 8;

std::string where(std::size_t line, std::size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string code_point_name(char32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

}  // namespace

Status header_text_from_utf8(std::string_view utf8, std::size_t max_characters, bool lines,
                             const std::string& source, std::string& cp437) {
    cp437.clear();
    std::size_t line = 1;
    std::size_t column = 1;
    // A byte-order mark that an editor put in front of the text is no character of it.
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    std::size_t at = utf8.substr(0, 3) == byte_order_mark ? byte_order_mark.size() : 0;
    while (at < utf8.size()) {
        if (utf8.compare(at, 2, "\r\n") == 0) {
            ++at;  // the LF that follows is the line end
        }
        const std::size_t start = at;
        const std::optional<char32_t> code = next_code_point(utf8, at);
        if (!code) {
            return Status::failure(exit_refused,
                                   source + ": not valid UTF-8 at " + where(line, column));
        }
        if (*code == U'\n') {
            if (!lines) {
                return Status::failure(exit_refused, source + ": must be a single line");
            }
            cp437.push_back('\n');
            ++line;
            column = 1;
            continue;
        }
        if (*code == U'\t') {
            do {
                cp437.push_back(' ');
                ++column;
            } while ((column - 1) % tab_stop != 0);
            continue;
        }
        // The screen glyphs of 01h to 1Fh stand for control characters in a text; a control
        // character itself has no place in a header text.
        if (*code < 0x20 || *code == 0x7F) {
            return Status::failure(exit_refused, source + ": control character " +
                                                     code_point_name(*code) + " at " +
                                                     where(line, column));
        }
        const std::optional<uint8_t> character = unicode_to_cp437(*code);
        if (!character || *character < 0x20 || *character == 0x7F) {
            return Status::failure(exit_refused,
                                   source + ": " + code_point_name(*code) + " (" +
                                       std::string(utf8.substr(start, at - start)) + ") at " +
                                       where(line, column) +
                                       " has no printable character in code page 437");
        }
        cp437.push_back(static_cast<char>(*character));
        ++column;
    }
    if (cp437.size() > max_characters) {
        return Status::failure(exit_refused, source + ": " + std::to_string(cp437.size()) +
                                                 " characters, at most " +
                                                 std::to_string(max_characters) + " fit");
    }
    return Status::good();
}

}  // namespace kova::tool
