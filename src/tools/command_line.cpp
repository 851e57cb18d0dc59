#include "tools/command_line.h"

#include <algorithm>
#include <charconv>
#include <thread>

namespace kova::tool {
namespace {

const OptionSpec help_option{"help", false, 'h'};

const OptionSpec* find_long(std::span<const OptionSpec> specs, std::string_view name) {
    for (const OptionSpec& spec : specs) {
        if (spec.name == name) {
            return &spec;
        }
    }
    return name == help_option.name ? &help_option : nullptr;
}

const OptionSpec* find_short(std::span<const OptionSpec> specs, char name) {
    for (const OptionSpec& spec : specs) {
        if (spec.short_name != 0 && spec.short_name == name) {
            return &spec;
        }
    }
    return name == help_option.short_name ? &help_option : nullptr;
}

Status usage(std::string_view command, const std::string& what) {
    return Status::failure(exit_usage, what + " (see " + std::string(command) + " --help)");
}

}  // namespace

const std::vector<std::string>& ParsedArguments::values(std::string_view name) const {
    static const std::vector<std::string> none;
    const auto found = options.find(name);
    return found == options.end() ? none : found->second;
}

std::string ParsedArguments::value(std::string_view name, std::string fallback) const {
    const std::vector<std::string>& given = values(name);
    return given.empty() ? fallback : given.back();
}

Status parse_arguments(std::span<const std::string> arguments, std::span<const OptionSpec> specs,
                       std::string_view command, ParsedArguments& parsed) {
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            parsed.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::string shown;
        std::string value;
        bool has_value = false;
        if (argument[1] == '-') {
            const std::size_t equals = argument.find('=');
            shown = argument.substr(0, equals);
            spec = find_long(specs, std::string_view(shown).substr(2));
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
                has_value = true;
            }
        } else {
            shown = argument.substr(0, 2);
            spec = find_short(specs, argument[1]);
            if (argument.size() > 2) {
                value = argument.substr(2);
                has_value = true;
            }
        }
        if (spec == nullptr) {
            return usage(command, "unknown option " + shown);
        }
        if (!spec->takes_value && has_value) {
            return usage(command, shown + " takes no value");
        }
        if (spec->takes_value && !has_value) {
            if (i + 1 >= arguments.size()) {
                return usage(command, shown + " needs a value");
            }
            value = arguments[++i];
        }
        parsed.options[std::string(spec->name)].push_back(value);
    }
    return Status::good();
}

Status parse_number(std::string_view text, unsigned low, unsigned high, std::string_view what,
                    unsigned& value) {
    unsigned number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < low ||
        number > high) {
        return Status::failure(exit_usage, std::string(what) + " must be a number from " +
                                               std::to_string(low) + " to " + std::to_string(high) +
                                               ", not \"" + std::string(text) + "\"");
    }
    value = number;
    return Status::good();
}

Status parse_jobs(const ParsedArguments& parsed, unsigned& jobs) {
    jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 256u);
    return parsed.has("jobs") ? parse_number(parsed.value("jobs"), 1, 256, "-j", jobs)
                              : Status::good();
}

}  // namespace kova::tool
