#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/diskette_comparison.h"
#include "tools/drive_input.h"
#include "tools/fault_text.h"
#include "tools/file_access.h"
#include "tools/file_transaction.h"
#include "tools/json_text.h"
#include "tools/map_output.h"
#include "tools/set_comparison.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool compare [OPTIONS] ARCHIVE DISKETTE\n"
    "       kovatool compare [OPTIONS] SETDIR/ DIR/\n"
    "Compares the data image of an archive file, as kova writes it, with a diskette, track by\n"
    "track. DISKETTE is a drive (a block device: /dev/fd0, a USB floppy drive /dev/sdX, a loop\n"
    "device) or a diskette image file. One line for each track that differs (with its first\n"
    "differing byte) or cannot be read, a summary line, and on a terminal a map of the\n"
    "diskette: one row per head, one cell per cylinder, the worst of its track. The exit code\n"
    "is 0 only when every track is identical. A diskette of another format than the archive's\n"
    "is reported as such. ARCHIVE - or DISKETTE - is read from standard input.\n"
    "With a set directory, each member NAME._nn is compared with the image DIR/NAME._nn.img\n"
    "(DIR/NAME._nn.label.img with --label), as a kova stack leaves them: one line per\n"
    "diskette and a summary line; a missing image is reported and the others compared.\n"
    "\n"
    "      --label        compare the archive's label image instead of its data image\n"
    "      --retries=N    read a track of a drive that cannot be read N more times (default 3)\n"
    "      --map-view     draw the map also when standard output is not a terminal\n"
    "      --svg=FILE     draw the map of the diskette's sectors as an SVG picture in FILE\n"
    "      --force        replace a FILE that exists already\n"
    "      --json         machine-readable output: one JSON object\n"
    "  -q, --quiet        report nothing but errors; the exit code tells\n"
    "\n"
    "A drive is read with direct I/O, one track at a time, with a progress bar on standard\n"
    "error when it is a terminal; a track that cannot be read, after its retries, is read\n"
    "sector by sector, and the sectors that cannot be read are named. A single-sided diskette\n"
    "(160K, 180K) has head 0 only: the head-1 tracks an archive carries for it are not\n"
    "compared. In the map . is identical, D differing, X unreadable.\n";

constexpr OptionSpec options[] = {{"label", false},     {"retries", true}, {"map-view", false},
                                  {"svg", true},        {"force", false},  {"json", false},
                                  {"quiet", false, 'q'}};

Status usage(const std::string& what) {
    return Status::failure(exit_usage, what + " (see kovatool compare --help)");
}

std::string image_of(const Comparison& comparison) {
    return (comparison.label ? "the label image of " : "") + comparison.archive;
}

void write_text(ToolOutput& output, const Comparison& comparison) {
    if (!comparison.same_format) {
        output.report("kovatool compare: " + other_format_text(comparison));
        return;
    }
    for (const TrackDifference& difference : comparison.differences) {
        output.report(comparison.diskette + ": " + difference_text(difference));
    }
    const std::size_t unreadable = comparison.unreadable();
    const std::size_t different = comparison.differences.size() - unreadable;
    std::string summary = "kovatool compare: " + comparison.diskette + " against " +
                          image_of(comparison) + " (" + std::string(comparison.format->name) +
                          "): " + std::to_string(comparison.tracks) + " tracks, " +
                          std::to_string(comparison.tracks - comparison.differences.size()) +
                          " identical";
    if (!comparison.differences.empty()) {
        summary += ", " + std::to_string(different) + " different, " + std::to_string(unreadable) +
                   " unreadable";
    }
    output.report(summary);
}

// Compares the diskette with the archive and reports it; a failure when it cannot.
Status compare_one(const ParsedArguments& parsed, ToolOutput& output, Comparison& comparison) {
    comparison.archive = parsed.operands[0];
    comparison.diskette = parsed.operands[1];
    comparison.label = parsed.has("label");
    if (comparison.archive == standard_stream && comparison.diskette == standard_stream) {
        return usage("standard input (-) can be read only once");
    }
    unsigned retries = default_retries;
    Status status = parse_retries(parsed, retries);
    FileTransaction files(parsed.has("force"));
    const std::string picture = parsed.value("svg");
    if (status.ok() && parsed.has("svg")) {
        status = check_picture_path(files, picture);
    }
    const bool json = parsed.has("json");
    if (status.ok()) {
        status = compare_diskette(retries, output.quiet || json, output, comparison);
    }
    if (status.ok() && parsed.has("svg") && comparison.same_format) {
        status = add_map_picture(files, picture, comparison.map,
                                 image_of(comparison) + " against " + comparison.diskette);
        if (status.ok()) {
            status = files.commit();
        }
    }
    if (!status.ok()) {
        return status;
    }
    if (!output.quiet && json) {
        output.out << "{" << json_comparison_members(comparison) << "}\n";
    } else if (!output.quiet) {
        write_text(output, comparison);
        if (comparison.same_format) {
            draw_map(output, comparison.map, parsed.has("map-view"), false);
        }
    }
    // Every difference is in the report already. Sectors that cannot be read tell of a diskette
    // that could not be read, as they do for pack.
    return comparison.identical()        ? Status::good()
           : comparison.unreadable() > 0 ? Status::failure(exit_file_error, "")
                                         : Status::failure(exit_damaged, "");
}

Status compare(const ParsedArguments& parsed, ToolOutput& output) {
    if (parsed.operands.size() != 2) {
        return usage(parsed.operands.size() < 2 ? "give an archive and a diskette"
                                                : "one archive and one diskette at a time");
    }
    if (parsed.operands[0] != standard_stream && is_directory(parsed.operands[0])) {
        if (parsed.has("svg")) {
            return usage("--svg draws one diskette: compare the member alone");
        }
        return compare_set(parsed, output);
    }
    Comparison comparison;
    Status status = compare_one(parsed, output, comparison);
    // A script that asked for JSON gets an object whenever the comparison could not be made.
    if (!status.message.empty() && parsed.has("json") && !output.quiet) {
        output.out << "{" << json_name_member("archive", comparison.archive) << ", "
                   << json_name_member("diskette", comparison.diskette)
                   << ", \"error\": " << json_string(status.message) << "}\n";
    }
    return status;
}

}  // namespace

int compare_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool compare", help, output, compare);
}

}  // namespace kova::tool
