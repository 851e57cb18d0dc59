#pragma once
// The options and operands of one kovatool command.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_status.h"

namespace kova::tool {

struct OptionSpec {
    std::string_view name;  // without the leading "--"
    bool takes_value = false;
    char short_name = 0;  // "-x" as well, or 0
};

struct ParsedArguments {
    std::map<std::string, std::vector<std::string>, std::less<>> options;  // every value given
    std::vector<std::string> operands;

    bool has(std::string_view name) const { return options.find(name) != options.end(); }
    // The values given for `name`, in order; empty when it was not given.
    const std::vector<std::string>& values(std::string_view name) const;
    // The last value given for `name`, or `fallback`.
    std::string value(std::string_view name, std::string fallback = {}) const;
};

// Parses "--name=value", "--name value", "-x value", "-xvalue" and flags; "--" ends the
// options. Every command knows "--help". An unknown option or a missing value is a usage error
// that points to `command --help`.
Status parse_arguments(std::span<const std::string> arguments, std::span<const OptionSpec> specs,
                       std::string_view command, ParsedArguments& parsed);

// A whole decimal number from `low` to `high`; a usage error naming `what` otherwise.
Status parse_number(std::string_view text, unsigned low, unsigned high, std::string_view what,
                    unsigned& value);

// The value of -j/--jobs, 1 to 256: how many processors a command works on; every one when it
// is not given.
Status parse_jobs(const ParsedArguments& parsed, unsigned& jobs);

}  // namespace kova::tool
