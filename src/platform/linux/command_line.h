#pragma once
// kova's command line on Linux: the options that say what stands in for the PC's drives and
// printer, --help and --version, and the DOS options, which go to the program untouched.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/result.h"

namespace kova::linux_provider {

struct LinuxOptions {
    std::optional<std::string> drive_a;  // --drive-a=PATH
    std::optional<std::string> drive_b;
    std::optional<uint8_t> type_a;  // --type-a=T as the CMOS drive type, 0 to 15
    std::optional<uint8_t> type_b;
    std::optional<int> drive_delay_ms;       // --drive-delay=MS
    std::optional<std::string> printer;      // --printer=DEST: a path, or `|` and a command
    std::vector<std::string> dos_arguments;  // every argument not starting with "--", in order
};

struct CommandLine {
    enum class Action { run, help, version };
    Action action = Action::run;
    LinuxOptions options;
};

// Reads the arguments after the program name. A value follows its option's name after "=" or
// as the next argument. The first --help, --version or bad option decides; a later option of
// the same name replaces an earlier one. A bad option's error says what is wrong with it.
Result<CommandLine> parse_command_line(const std::vector<std::string>& arguments);

// The text of `kova --help`.
const char* usage_text();

}  // namespace kova::linux_provider
