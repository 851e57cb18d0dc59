#include <array>
#include <span>
#include <string>
#include <vector>

#include "tools/archive_images.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/file_access.h"
#include "tools/file_transaction.h"
#include "tools/interruption.h"
#include "tools/set_extraction.h"
#include "tools/standard_output.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool extract [OPTIONS] ARCHIVE\n"
    "       kovatool extract [OPTIONS] SETDIR/ --directory=OUT/\n"
    "Writes the data image of an archive file, and its label image when it has one, as image\n"
    "files: the tracks exactly as kova writes them onto the diskettes, each image checked\n"
    "against the checksum stored in its header. A damaged archive or a checksum that does not\n"
    "match is reported with what and where, and no image is written. ARCHIVE - reads the\n"
    "archive from standard input; IMAGE - writes to standard output.\n"
    "With a set directory, every member NAME._nn goes to OUT/NAME._nn.img (and\n"
    "OUT/NAME._nn.label.img), for a Gotek or an emulator: one line per diskette and a summary\n"
    "line; the set is written whole or not at all, nothing of it when a member is damaged or\n"
    "missing.\n"
    "\n"
    "  -o, --output=IMAGE        the data image (default: ARCHIVE.img)\n"
    "      --label-output=IMAGE  the label image (default: ARCHIVE.label.img)\n"
    "      --directory=OUT       where the images of a set go; made, with its parents, when\n"
    "                            missing\n"
    "      --both-heads          for 160K and 180K: write the head-1 tracks too\n"
    "      --keep                write the images even from a damaged archive: full size,\n"
    "                            the tracks that are not in the file as zeros\n"
    "      --strict              count every note (an oddity kova writes all the same) as damage\n"
    "      --force               replace image files that exist already\n"
    "      --json                machine-readable output: one JSON object\n"
    "  -q, --quiet               report nothing but errors\n"
    "\n"
    "Single-sided formats (160K, 180K) carry two records per cylinder in an archive; the image\n"
    "written holds the head-0 tracks only, the diskette itself. An archive whose head-1 tracks\n"
    "hold anything but F6h, the byte formatting leaves, is refused unless --both-heads is given,\n"
    "which writes every track of the archive in track order.\n";

constexpr OptionSpec options[] = {
    {"output", true, 'o'}, {"label-output", true}, {"directory", true},
    {"both-heads", false}, {"keep", false},        {"strict", false},
    {"force", false},      {"json", false},        {"quiet", false, 'q'},
};

Status usage(const std::string& what) {
    return Status::failure(exit_usage, what + " (see kovatool extract --help)");
}

// Writes each image of `archive` to its name in `names` (the data image's first, the label
// image's second): standard output, or files placed whole or not at all.
Status place_images(const ArchiveImages& archive, std::span<const std::string, 2> names, bool force,
                    ToolOutput& output) {
    FileTransaction files(force);
    for (const ArchiveImage& image : archive.images) {
        const std::string& name = names[image.label];
        if (name != standard_stream) {
            if (Status status = files.check_free(name); !status.ok()) {
                return status;
            }
        }
    }
    for (const ArchiveImage& image : archive.images) {
        const std::string& name = names[image.label];
        report_missing_tracks(name, image, output);
        Status status = name == standard_stream ? write_standard_output(output, image.bytes)
                                                : files.add(name, image.bytes);
        if (!status.ok()) {
            return status;
        }
    }
    return files.commit();
}

// What was written, a line per image or a JSON object, beside what went to standard output.
void report_extraction(const std::string& path, const ArchiveImages& archive,
                       std::span<const std::string, 2> names, bool json, ToolOutput& output) {
    const bool to_output = names[0] == standard_stream || names[1] == standard_stream;
    std::vector<ExtractedMember> members{{path, archive.format, archive.faults, archive.notes, {}}};
    for (const ArchiveImage& image : archive.images) {
        members[0].images.push_back(names[image.label]);
    }
    if (json) {
        write_extraction_json(to_output ? output.err : output.out, members, {}, true);
        return;
    }
    for (std::size_t i = 0; i < archive.images.size(); ++i) {
        const std::string line = members[0].images[i] + ": " + std::string(archive.format->name) +
                                 ", " + std::to_string(archive.images[i].bytes.size()) + " bytes" +
                                 (archive.faults.empty() ? "" : ", damaged");
        report_beside(output, to_output, line);
    }
}

Status extract_one(const ParsedArguments& parsed, ToolOutput& output) {
    const std::string& path = parsed.operands[0];
    const bool from_input = path == standard_stream;
    if (from_input && !parsed.has("output")) {
        return usage("-o IMAGE is needed for an archive read from standard input");
    }
    const std::array<std::string, 2> names = {parsed.value("output", path + ".img"),
                                              parsed.value("label-output", path + ".label.img")};
    if (names[0] == standard_stream && names[1] == standard_stream) {
        return usage("only one image can go to standard output");
    }
    const ExtractRules rules{parsed.has("strict"), parsed.has("keep"), parsed.has("both-heads")};
    ArchiveImages archive;
    Status status = archive_images(path, rules, archive);
    const bool json = parsed.has("json");
    report_reading(path, archive, !output.quiet && !json, output);
    if (!status.ok()) {
        return status;
    }
    if (!archive.faults.empty() && !rules.keep) {
        return Status::failure(exit_damaged,
                               path + ": damaged, nothing written (--keep writes it all the same)");
    }
    if (from_input && archive.has_label && !parsed.has("label-output")) {
        return usage(
            "--label-output IMAGE is needed for the label image of an archive read from "
            "standard input");
    }
    if (status = place_images(archive, names, parsed.has("force"), output); !status.ok()) {
        return status;
    }
    if (!output.quiet) {
        report_extraction(path, archive, names, json, output);
    }
    return archive.faults.empty()
               ? Status::good()
               : Status::failure(exit_damaged, path + ": damaged, written all the same");
}

Status extract(const ParsedArguments& parsed, ToolOutput& output) {
    if (parsed.operands.size() != 1) {
        return usage(parsed.operands.empty() ? "no archive given" : "one archive at a time");
    }
    const std::string& path = parsed.operands[0];
    if (path != standard_stream && is_directory(path)) {
        if (parsed.has("output") || parsed.has("label-output") || !parsed.has("directory")) {
            return usage(
                "the images of a set go to --directory OUT, without -o or "
                "--label-output");
        }
        return extract_set(parsed, output);
    }
    if (parsed.has("directory")) {
        return usage("--directory is for the images of a set directory; give -o IMAGE");
    }
    return extract_one(parsed, output);
}

}  // namespace

int extract_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool extract", help, output, extract);
}

}  // namespace kova::tool
