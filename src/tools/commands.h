#pragma once
// kovatool's commands. Each takes its arguments (behind the command name), writes its report to
// output.out and its errors, one line each, to output.err, and returns the exit code.

#include <span>
#include <string>

#include "tools/command_line.h"
#include "tools/tool_output.h"

namespace kova::tool {

// The commands of the same names: pack, extract, verify, compare, info, mkblank, read and
// write.
int pack_command(std::span<const std::string> arguments, ToolOutput& output);
int extract_command(std::span<const std::string> arguments, ToolOutput& output);
int verify_command(std::span<const std::string> arguments, ToolOutput& output);
int compare_command(std::span<const std::string> arguments, ToolOutput& output);
int info_command(std::span<const std::string> arguments, ToolOutput& output);
int mkblank_command(std::span<const std::string> arguments, ToolOutput& output);
int read_command(std::span<const std::string> arguments, ToolOutput& output);
int write_command(std::span<const std::string> arguments, ToolOutput& output);

// The whole tool: `arguments` are those behind the program name.
int kovatool_main(std::span<const std::string> arguments, ToolOutput& output);

// The exit codes as the help texts list them.
extern const char* const exit_code_help;

// Parses a command's arguments, answers --help with `help` and the exit codes, or runs `body`:
// the exit code, with a failure's line (when it has one) written to output.err.
int run_command(std::span<const std::string> arguments, std::span<const OptionSpec> options,
                std::string_view command, const char* help, ToolOutput& output,
                Status (*body)(const ParsedArguments&, ToolOutput&));

}  // namespace kova::tool
