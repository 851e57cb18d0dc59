#include <cstdio>

#include "diskette/blank_format.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/disk_formats.h"
#include "tools/file_access.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool mkblank --format=F [--force] IMAGE...\n"
    "       kovatool mkblank --format=F --count=N --directory=DIR [--force]\n"
    "Writes preformatted blank diskette images: FAT12 with the standard layout of the format,\n"
    "empty FATs and an empty root directory. F is one of 160K, 180K, 320K, 360K, 720K, 1.2M,\n"
    "1.44M. With --count, DIR receives a stack of N blanks for a stack drive, named\n"
    "blank-001.img, blank-002.img, ... (the stack is taken in name order).\n"
    "\n"
    "      --format=F      the format of the blanks\n"
    "      --count=N       how many blanks the stack gets (1 to 999)\n"
    "      --directory=DIR where the stack goes; made when missing\n"
    "      --force         replace images that exist already\n";

constexpr OptionSpec options[] = {
    {"format", true}, {"count", true}, {"directory", true}, {"force", false}};

Status usage(const std::string& what) {
    return Status::failure(exit_usage,
                           "kovatool mkblank: " + what + " (see kovatool mkblank --help)");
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
    if (stack) {
        if (!parsed.has("count") || !parsed.has("directory") || !paths.empty()) {
            return usage("a stack needs --count and --directory and no IMAGE");
        }
        unsigned count = 0;
        Status status = parse_number(parsed.value("count"), 1, 999, "--count", count);
        if (status.ok()) {
            status = make_directory(parsed.value("directory"));
        }
        if (!status.ok()) {
            return status;
        }
        for (unsigned i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "blank-%03u.img", i);
            paths.push_back(join_path(parsed.value("directory"), name));
        }
    } else if (paths.empty()) {
        return usage("no image named");
    }
    const bool force = parsed.has("force");
    for (const std::string& path : paths) {
        if (!force && path_exists(path)) {
            return Status::failure(exit_file_error,
                                   path + ": exists already (--force replaces it)");
        }
    }
    const std::vector<uint8_t> blank = blank_diskette_image(format->media_type);
    for (const std::string& path : paths) {
        Status status = write_whole_file(path, blank, force);
        if (!status.ok()) {
            return status;
        }
    }
    output.out << "kovatool mkblank: " << paths.size() << " blank " << format->name
               << (paths.size() == 1 ? " image\n" : " images\n");
    return Status::good();
}

}  // namespace

int mkblank_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool mkblank", help, output, mkblank);
}

}  // namespace kova::tool
