#include "archive/image_reader.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/disk_formats.h"
#include "tools/fault_text.h"
#include "tools/file_access.h"
#include "tools/file_source.h"
#include "tools/file_transaction.h"
#include "tools/interruption.h"
#include "tools/standard_output.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool extract [OPTIONS] ARCHIVE\n"
    "Writes the data image of an archive file, and its label image when it has one, as image\n"
    "files: the tracks exactly as kova writes them onto the diskettes, each image checked\n"
    "against the checksum stored in its header. A damaged archive or a checksum that does not\n"
    "match is reported with what and where, and no image is written. ARCHIVE - reads the\n"
    "archive from standard input; IMAGE - writes to standard output.\n"
    "\n"
    "  -o, --output=IMAGE        the data image (default: ARCHIVE.img)\n"
    "      --label-output=IMAGE  the label image (default: ARCHIVE.label.img)\n"
    "      --both-heads          for 160K and 180K: write the head-1 tracks too\n"
    "      --keep                write the images even from a damaged archive: full size,\n"
    "                            the tracks that are not in the file as zeros\n"
    "      --strict              count every note (an oddity kova writes all the same) as damage\n"
    "      --force               replace image files that exist already\n"
    "  -q, --quiet               report nothing but errors\n"
    "\n"
    "Single-sided formats (160K, 180K) carry two records per cylinder in an archive; the image\n"
    "written holds the head-0 tracks only, the diskette itself. An archive whose head-1 tracks\n"
    "hold anything but F6h, the byte formatting leaves, is refused unless --both-heads is given,\n"
    "which writes every track of the archive in track order.\n";

constexpr OptionSpec options[] = {
    {"output", true, 'o'}, {"label-output", true}, {"both-heads", false}, {"keep", false},
    {"strict", false},     {"force", false},       {"quiet", false, 'q'},
};

Status usage(const std::string& what) {
    return Status::failure(exit_usage, what + " (see kovatool extract --help)");
}

struct Output {
    std::string path;
    std::span<const uint8_t> bytes;
};

// Makes `image`, decoded from the archive with the tracks that are not in the file as zeros,
// the image file's bytes: the diskette image, or with `both_heads` every track as it is.
Status image_file(const std::string& archive_path, const DiskFormat& format, bool both_heads,
                  std::size_t tracks_read, std::vector<uint8_t>& image) {
    if (!both_heads && !to_disk_image(format, image, tracks_read)) {
        return Status::failure(exit_refused, archive_path + ": head-1 tracks of a " +
                                                 std::string(format.name) +
                                                 " image hold data; --both-heads writes them too");
    }
    return Status::good();
}

// "cylinder 3 head 1 to cylinder 39 head 1" for the tracks of `read` that are not in the file.
std::string missing_tracks(const ImageRead& read, const DiskFormat& format) {
    const std::size_t last = format.geometry.tracks() - 1;
    return read.tracks_read == last ? track_name(last)
                                    : track_name(read.tracks_read) + " to " + track_name(last);
}

Status extract(const ParsedArguments& parsed, ToolOutput& output) {
    if (parsed.operands.size() != 1) {
        return usage(parsed.operands.empty() ? "no archive given" : "one archive at a time");
    }
    const std::string& path = parsed.operands[0];
    const bool from_input = path == standard_stream;
    if (from_input && !parsed.has("output")) {
        return usage("-o IMAGE is needed for an archive read from standard input");
    }
    const std::string names[] = {parsed.value("output", path + ".img"),
                                 parsed.value("label-output", path + ".label.img")};
    if (names[0] == standard_stream && names[1] == standard_stream) {
        return usage("only one image can go to standard output");
    }
    std::vector<uint8_t> buffer;
    FileSource source(buffer);
    Status status = source.open(path);
    if (!status.ok()) {
        return status;
    }
    // The images are decoded straight into their own buffers and written from there.
    ArchiveRead archive = read_archive(source);
    if (!source.status().ok()) {
        return source.status();
    }
    const bool quiet = parsed.has("quiet");
    const bool strict = parsed.has("strict");
    std::vector<std::string> faults = describe_archive_faults(archive);
    for (const std::string& note : describe_archive_notes(archive)) {
        if (strict) {
            faults.push_back(note);
        } else if (!quiet) {
            output.error(path + ": note: " + note);
        }
    }
    for (const std::string& fault : faults) {
        output.error(path + ": " + fault);
    }
    const bool keep = parsed.has("keep");
    if (!faults.empty() && !keep) {
        return Status::failure(exit_damaged,
                               path + ": damaged, nothing written (--keep writes it all the same)");
    }
    const DiskFormat* format = format_of_media_type(archive.data.header.media_type());
    if (archive.data.fault == ImageFault::header_cut || format == nullptr) {
        return Status::failure(exit_damaged, path + ": no image to write");
    }
    if (from_input && archive.label && !parsed.has("label-output")) {
        return usage(
            "--label-output IMAGE is needed for the label image of an archive read from "
            "standard input");
    }

    std::vector<Output> outputs;
    const bool both_heads = parsed.has("both-heads");
    ImageRead* images[] = {&archive.data, archive.label ? &*archive.label : nullptr};
    for (int i = 0; i < 2; ++i) {
        if (images[i] == nullptr || images[i]->fault == ImageFault::header_cut) {
            continue;
        }
        status = image_file(path, *format, both_heads, images[i]->tracks_read, images[i]->image);
        if (!status.ok()) {
            return status;
        }
        if (images[i]->tracks_read < format->geometry.tracks()) {
            output.error(names[i] + ": " + missing_tracks(*images[i], *format) +
                         " not in the archive, written as zeros");
        }
        outputs.push_back({names[i], images[i]->image});
    }
    FileTransaction files(parsed.has("force"));
    for (const Output& image : outputs) {
        if (image.path != standard_stream) {
            if (status = files.check_free(image.path); !status.ok()) {
                return status;
            }
        }
    }
    for (const Output& image : outputs) {
        status = image.path == standard_stream ? write_standard_output(output, image.bytes)
                                               : files.add(image.path, image.bytes);
        if (!status.ok()) {
            return status;
        }
    }
    if (status = files.commit(); !status.ok()) {
        return status;
    }
    for (const Output& image : outputs) {
        const std::string line = image.path + ": " + std::string(format->name) + ", " +
                                 std::to_string(image.bytes.size()) + " bytes" +
                                 (faults.empty() ? "" : ", damaged");
        if (!quiet) {
            report_beside(output, names[0] == standard_stream || names[1] == standard_stream, line);
        }
    }
    return faults.empty() ? Status::good()
                          : Status::failure(exit_damaged, path + ": damaged, written all the same");
}

}  // namespace

int extract_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool extract", help, output, extract);
}

}  // namespace kova::tool
