#pragma once
// The FAT tools of the system (mtools, dosfstools), run on image files in a directory of the
// test's own, to check diskettes with programs written by others.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "temporary_directory.h"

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
            result += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return result + "'";
    };
    std::string command = quoted(tool);
    for (const std::string& argument : arguments) {
        command += " " + quoted(argument);
    }
    return test::run_shell(command);
}

using test::read_file;
using test::write_file;

}  // namespace kova
