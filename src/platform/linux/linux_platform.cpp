#include "platform/linux/linux_platform.h"

#include <algorithm>

#include "platform/code_page_437.h"
#include "platform/linux/ascii_glyphs.h"

namespace kova::linux_provider {
namespace {

BiosVideo::Settings video_settings(const Terminal& terminal) {
    BiosVideo::Settings settings;
    // Without colours the terminal is a monochrome adapter in mode 7.
    settings.monochrome = terminal.colours() == ColourDepth::none;
    settings.ega_present = true;
    settings.initial_attribute = 0x07;
    return settings;
}

// Code page 437 text as plain ASCII, frames as '+'.
std::string ascii_text(std::string_view text) {
    std::string shown;
    for (char c : text) {
        AsciiGlyph glyph = ascii_glyph(static_cast<uint8_t>(c));
        shown += glyph.line_drawing ? '+' : glyph.character;
    }
    return shown;
}

}  // namespace

LinuxPlatform::LinuxPlatform(Terminal& terminal)
    : utf8_(terminal.utf8()),
      screen_(terminal.utf8(), terminal.colours()),
      video_(screen_, video_settings(terminal)),
      keyboard_(screen_, vectors_),
      dos_(terminal, vectors_) {
    screen_.show(video_);
}

std::string LinuxPlatform::text_to_cursor() const {
    int last_row = std::min<int>(video_.cursor().row, text_rows - 1);
    std::string text;
    std::string blank_rows;
    for (int row = 0; row <= last_row; ++row) {
        std::string line;
        for (int column = 0; column < text_cols; ++column) {
            line += static_cast<char>(video_.character_at(row, column));
        }
        line.erase(line.find_last_not_of(std::string(" \0", 2)) + 1);
        if (line.empty()) {
            blank_rows += '\n';
            continue;
        }
        text += blank_rows + (utf8_ ? cp437_to_utf8(line) : ascii_text(line)) + '\n';
        blank_rows.clear();
    }
    return text;
}

}  // namespace kova::linux_provider
