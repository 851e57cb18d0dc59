#pragma once
// The FAT tools of the system (mtools, dosfstools), run on image files in a directory of the
// test's own, to check diskettes with programs written by others.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace kova {

// The full path of program `name` on the PATH or in the system directories; nullopt when it is
// not installed.
inline std::optional<std::string> find_tool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string directories = std::string(path ? path : "") + ":/usr/sbin:/sbin";
    std::size_t start = 0;
    while (start < directories.size()) {
        std::size_t end = std::min(directories.find(':', start), directories.size());
        std::filesystem::path candidate =
            std::filesystem::path(directories.substr(start, end - start)) / name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    return std::nullopt;
}

using ToolRun = test::ShellRun;

// Runs `tool` with `arguments`, each quoted for the shell so that it means only itself.
inline ToolRun run_tool(const std::string& tool, const std::vector<std::string>& arguments) {
    auto quoted = [](const std::string& word) {
        std::string result = "'";
        for (char c : word) {
            if (c == '\'') {
                result.append("'\\''");
            } else {
                result.push_back(c);
            }
        }
        result.push_back('\'');
        return result;
    };
    std::string command = quoted(tool);
    for (const std::string& argument : arguments) {
        command.push_back(' ');
        command.append(quoted(argument));
    }
    return test::run_shell(command);
}

// The names mdir's bare listing gives for the image `file` ("::/NAME", "::/DIR/" for a
// directory), of the root only unless `recursive`, sorted; empty when it lists none or cannot
// read the image.
inline std::vector<std::string> mdir_names(const std::string& file, bool recursive = true) {
    std::vector<std::string> arguments = {"-a", "-b", "-i", file, "::"};
    if (recursive) {
        arguments.insert(arguments.begin(), "-/");
    }
    ToolRun run = run_tool(find_tool("mdir").value_or("mdir"), arguments);
    std::vector<std::string> names;
    std::istringstream output(run.output);
    // Its complaints share the stream; every name listed starts with the drive.
    for (std::string line; std::getline(output, line);) {
        if (line.starts_with("::/")) {
            names.push_back(line);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The files fsck.fat -n counts on the image `file` (the volume label among them); nullopt when
// it reads no file system there. What it said goes to `output` when given.
inline std::optional<unsigned> fsck_file_count(const std::string& file,
                                               std::string* output = nullptr) {
    ToolRun run = run_tool(find_tool("fsck.fat").value_or("fsck.fat"), {"-n", file});
    if (output != nullptr) {
        *output = run.output;
    }
    std::smatch match;
    if (!std::regex_search(run.output, match, std::regex(": (\\d+) files,"))) {
        return std::nullopt;
    }
    return static_cast<unsigned>(std::stoul(match[1]));
}

using test::read_file;
using test::write_file;

}  // namespace kova
