#include "tools/progress_bar.h"

#include <algorithm>
#include <string>

namespace kova::tool {

ProgressBar::ProgressBar(ToolOutput& output, bool wanted, std::size_t longest_text)
    : output_(output),
      shown_(wanted && output.err_is_terminal && !output.quiet),
      longest_text_(longest_text) {}

// The terminal echoes a Ctrl-C as "^C" behind the bar; the bar leaves room for it, so that the
// echo never wraps onto the next line, and clearing the bar clears the echo too.
constexpr std::size_t echo_room = 2;

ProgressBar::~ProgressBar() {
    if (drawn_ > 0) {
        const std::size_t blank =
            std::min<std::size_t>(drawn_ + echo_room, output_.err_columns - 1);
        output_.err << "\r" << std::string(blank, ' ') << "\r" << std::flush;
    }
}

void ProgressBar::draw(std::size_t done, std::size_t total, const char* unit) {
    draw_text(done, total, std::to_string(done) + "/" + std::to_string(total) + " " + unit);
}

void ProgressBar::draw_text(std::size_t done, std::size_t total, const std::string& text) {
    if (!shown_) {
        return;
    }
    const std::string lead = output_.command + ": [";
    // One column stays free besides, so that the line never wraps onto the next.
    const std::size_t room =
        output_.err_columns > echo_room + 1 ? output_.err_columns - echo_room - 1 : 0;
    // The bar keeps one width, whatever the text beside it: what the terminal's width leaves
    // beside the longest text, 30 columns at most, none below 5.
    const std::size_t fixed = lead.size() + 2 + longest_text_;
    const std::size_t left = room > fixed ? room - fixed : 0;
    const std::size_t width = left < 5 ? 0 : std::min<std::size_t>(30, left);
    std::string line = text;  // a terminal too narrow for a bar still shows where the work is
    if (width > 0) {
        const std::size_t filled = total == 0 ? width : std::min(done, total) * width / total;
        line = lead + std::string(filled, '#') + std::string(width - filled, '.') + "] " + text;
    }
    line.resize(std::min(line.size(), room));
    // Blanks over what a longer line before left, so that nothing of it stays on the screen.
    const std::size_t drawn = line.size();
    line.resize(std::max(drawn_, drawn), ' ');
    drawn_ = std::max(drawn_, drawn);
    output_.err << "\r" << line << std::flush;
}

}  // namespace kova::tool
