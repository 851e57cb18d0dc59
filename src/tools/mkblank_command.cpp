#include <algorithm>
#include <cstdio>

#include "format/blank_format.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/disk_formats.h"
#include "tools/file_access.h"
#include "tools/file_transaction.h"
#include "tools/standard_output.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool mkblank --format=F [--force] [--quiet] IMAGE...\n"
    "       kovatool mkblank --format=F --count=N --directory=DIR [--force] [--quiet]\n"
    "Writes preformatted blank diskette images: FAT12 with the standard layout of the format,\n"
    "empty FATs and an empty root directory. F is one of 160K, 180K, 320K, 360K, 720K, 1.2M,\n"
    "1.44M. With --count, DIR receives a stack of N blanks for a stack drive, named\n"
    "blank-001.img, blank-002.img, ... (the stack is taken in name order); a stack that holds\n"
    "blanks already gets N more behind the highest number. IMAGE - writes one blank to\n"
    "standard output. The images are made all or none.\n"
    "\n"
    "      --format=F      the format of the blanks\n"
    "      --count=N       how many blanks the stack gets (1 to 999)\n"
    "      --directory=DIR where the stack goes; made, with its parents, when missing\n"
    "      --force         replace images that exist already\n"
    "  -q, --quiet         report nothing but errors\n";

constexpr OptionSpec options[] = {{"format", true},
                                  {"count", true},
                                  {"directory", true},
                                  {"force", false},
                                  {"quiet", false, 'q'}};

Status usage(const std::string& what) {
    return Status::failure(exit_usage, what + " (see kovatool mkblank --help)");
}

// The highest number of the blanks blank-NNN.img in `directory`, so that a stack made there
// again grows behind them; 0 when it holds none or does not exist yet.
Status highest_blank(const std::string& directory, unsigned& highest) {
    highest = 0;
    if (!is_directory(directory)) {
        return Status::good();
    }
    std::vector<std::string> names;
    Status status = list_files(directory, names);
    for (const std::string& name : names) {
        const bool numbered = name.size() == 13 && name.compare(0, 6, "blank-") == 0 &&
                              name.compare(9, 4, ".img") == 0 &&
                              std::all_of(name.begin() + 6, name.begin() + 9,
                                          [](char c) { return c >= '0' && c <= '9'; });
        if (numbered) {
            highest = std::max(highest, static_cast<unsigned>(std::stoul(name.substr(6, 3))));
        }
    }
    return status;
}

Status mkblank(const ParsedArguments& parsed, ToolOutput& output) {
    if (!parsed.has("format")) {
        return usage("--format is needed");
    }
    const DiskFormat* format = format_named(parsed.value("format"));
    if (format == nullptr) {
        return usage("unknown format \"" + parsed.value("format") + "\" (" +
                     std::string(format_names()) + ")");
    }
    std::vector<std::string> paths = parsed.operands;
    const bool stack = parsed.has("count") || parsed.has("directory");
    FileTransaction files(parsed.has("force"));
    if (stack) {
        if (!parsed.has("count") || !parsed.has("directory") || !paths.empty()) {
            return usage("a stack needs --count and --directory and no IMAGE");
        }
        unsigned count = 0;
        Status status = parse_number(parsed.value("count"), 1, 999, "--count", count);
        unsigned highest = 0;
        if (status.ok()) {
            status = highest_blank(parsed.value("directory"), highest);
        }
        if (!status.ok()) {
            return status;
        }
        if (highest + count > 999) {
            return Status::failure(exit_refused,
                                   parsed.value("directory") + ": holds blanks up to blank-" +
                                       std::to_string(highest) + ".img; " + std::to_string(count) +
                                       " more would go past blank-999.img");
        }
        for (unsigned i = highest + 1; i <= highest + count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "blank-%03u.img", i);
            paths.push_back(join_path(parsed.value("directory"), name));
        }
    } else if (paths.empty()) {
        return usage("no image named");
    }
    const bool to_output = paths.size() == 1 && paths[0] == standard_stream;
    if (!to_output && std::count(paths.begin(), paths.end(), standard_stream) > 0) {
        return usage("standard output (-) takes one image alone");
    }
    for (const std::string& path : paths) {
        if (Status status = to_output ? Status::good() : files.check_free(path); !status.ok()) {
            return status;
        }
    }
    if (stack) {
        if (Status status = files.make_directories(parsed.value("directory")); !status.ok()) {
            return status;
        }
    }
    const std::vector<uint8_t> blank = blank_diskette_image(format->media_type);
    for (const std::string& path : paths) {
        Status status = to_output ? write_standard_output(output, blank) : files.add(path, blank);
        if (!status.ok()) {
            return status;
        }
    }
    if (Status status = files.commit(); !status.ok()) {
        return status;
    }
    if (!parsed.has("quiet")) {
        const std::string made = std::to_string(paths.size()) + " blank " +
                                 std::string(format->name) +
                                 (paths.size() == 1 ? " image" : " images");
        // Beside the errors, the line gets the command in front of it all the same.
        report_beside(output, to_output, to_output ? made : output.command + ": " + made);
    }
    return Status::good();
}

}  // namespace

int mkblank_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool mkblank", help, output, mkblank);
}

}  // namespace kova::tool
