#pragma once
// kovatool's commands. Each takes its arguments (behind the command name), writes its report to
// output.out and its errors, one line each, to output.err, and returns the exit code.

#include <span>
#include <string>

#include "tools/tool_output.h"

namespace kova::tool {

int pack_command(std::span<const std::string> arguments, ToolOutput& output);
int extract_command(std::span<const std::string> arguments, ToolOutput& output);
int verify_command(std::span<const std::string> arguments, ToolOutput& output);
int info_command(std::span<const std::string> arguments, ToolOutput& output);
int mkblank_command(std::span<const std::string> arguments, ToolOutput& output);

// The whole tool: `arguments` are those behind the program name.
int kovatool_main(std::span<const std::string> arguments, ToolOutput& output);

// The exit codes as the help texts list them.
extern const char* const exit_code_help;

}  // namespace kova::tool
