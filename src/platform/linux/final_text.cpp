#include "platform/linux/final_text.h"

#include <algorithm>

#include "platform/code_page_437.h"
#include "platform/linux/ascii_glyphs.h"

namespace kova::linux_provider {
namespace {

std::string ascii_text(std::string_view text) {
    std::string shown;
    for (char c : text) {
        AsciiGlyph glyph = ascii_glyph(static_cast<uint8_t>(c));
        shown += glyph.line_drawing ? '+' : glyph.character;
    }
    return shown;
}

}  // namespace

std::string text_to_cursor(const BiosVideo& video, bool utf8) {
    int last_row = std::min<int>(video.cursor().row, text_rows - 1);
    std::string text;
    std::string blank_rows;
    for (int row = 0; row <= last_row; ++row) {
        std::string line;
        for (int column = 0; column < text_cols; ++column) {
            line += static_cast<char>(video.character_at(row, column));
        }
        line.erase(line.find_last_not_of(std::string(" \0", 2)) + 1);
        if (line.empty()) {
            blank_rows += '\n';
            continue;
        }
        text += blank_rows + (utf8 ? cp437_to_utf8(line) : ascii_text(line)) + '\n';
        blank_rows.clear();
    }
    return text;
}

}  // namespace kova::linux_provider
