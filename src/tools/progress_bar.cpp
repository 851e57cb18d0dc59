#include "tools/progress_bar.h"

#include <algorithm>
#include <string>

namespace kova::tool {

ProgressBar::ProgressBar(ToolOutput& output, bool wanted)
    : output_(output), shown_(wanted && output.err_is_terminal) {}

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
    if (!shown_) {
        return;
    }
    const std::string count =
        "] " + std::to_string(done) + "/" + std::to_string(total) + " " + unit;
    const std::string lead = output_.command + ": [";
    // One column stays free besides, so that the line never wraps onto the next.
    const std::size_t fixed = lead.size() + count.size() + echo_room + 1;
    const std::size_t room = output_.err_columns > fixed ? output_.err_columns - fixed : 0;
    const std::size_t width = std::min<std::size_t>(30, room);
    const std::size_t filled = total == 0 ? width : done * width / total;
    const std::string line =
        lead + std::string(filled, '#') + std::string(width - filled, '.') + count;
    drawn_ = std::max(drawn_, line.size());
    output_.err << "\r" << line << std::flush;
}

}  // namespace kova::tool
