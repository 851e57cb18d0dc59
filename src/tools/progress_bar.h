#pragma once
// A progress bar on the error stream, drawn only when a person watches it (a terminal), kept to
// one line of the terminal's width and cleared completely when it ends or is interrupted.

#include <cstddef>
#include <string>

#include "tools/tool_output.h"

namespace kova::tool {

class ProgressBar {
  public:
    // Draws nothing unless `wanted`, the error stream is a terminal and the command is not quiet.
    // The bar is as wide as the terminal leaves beside texts of `longest_text` columns.
    ProgressBar(ToolOutput& output, bool wanted, std::size_t longest_text);
    // Clears the line it drew.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // "kovatool verify: [#####.....] 3/10 files" over the line it is on.
    void draw(std::size_t done, std::size_t total, const char* unit);
    // "kovatool compare: [#####.....] TEXT" over the line it is on, all of which it covers; the
    // bar has the same width in every frame, and the text is cut where the terminal is too
    // narrow for it.
    void draw_text(std::size_t done, std::size_t total, const std::string& text);

  private:
    ToolOutput& output_;
    bool shown_;
    std::size_t longest_text_;
    std::size_t drawn_ = 0;  // the longest line drawn, in columns
};

}  // namespace kova::tool
