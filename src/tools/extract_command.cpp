#include "archive/image_reader.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/disk_formats.h"
#include "tools/fault_text.h"
#include "tools/file_access.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool extract [OPTIONS] ARCHIVE\n"
    "Writes the data image of an archive file, and its label image when it has one, as image\n"
    "files, each checked against the checksum stored in its header. A damaged archive or a\n"
    "checksum that does not match is reported with what and where, and no image is written.\n"
    "\n"
    "  -o, --output=IMAGE        the data image (default: ARCHIVE.img)\n"
    "      --label-output=IMAGE  the label image (default: ARCHIVE.label.img)\n"
    "      --both-heads          for 160K and 180K: write the head-1 tracks too\n"
    "      --keep                write what could be decoded even from a damaged archive\n"
    "                            (every track decoded, in track order)\n"
    "      --force               replace image files that exist already\n"
    "\n"
    "Single-sided formats (160K, 180K) carry two records per cylinder in an archive; the image\n"
    "written holds the head-0 tracks only, the diskette itself. An archive whose head-1 tracks\n"
    "hold anything but F6h, the byte formatting leaves, is refused unless --both-heads is given,\n"
    "which writes every track of the archive in track order.\n";

constexpr OptionSpec options[] = {
    {"output", true, 'o'}, {"label-output", true}, {"both-heads", false},
    {"keep", false},       {"force", false},
};

Status usage(const std::string& what) {
    return Status::failure(exit_usage,
                           "kovatool extract: " + what + " (see kovatool extract --help)");
}

// The image file of one image of the archive.
Status image_file(const std::string& archive_path, const ImageRead& read, const DiskFormat& format,
                  bool both_heads, std::vector<uint8_t>& bytes) {
    if (both_heads) {
        bytes = read.image;
        return Status::good();
    }
    if (!disk_image_of(format, read.image, bytes)) {
        return Status::failure(exit_refused, archive_path + ": head-1 tracks of a " +
                                                 std::string(format.name) +
                                                 " image hold data; --both-heads writes them too");
    }
    return Status::good();
}

Status extract(const ParsedArguments& parsed, ToolOutput& output) {
    if (parsed.operands.size() != 1) {
        return usage(parsed.operands.empty() ? "no archive given" : "one archive at a time");
    }
    const std::string& path = parsed.operands[0];
    std::vector<uint8_t> file;
    Status status = read_whole_file(path, file);
    if (!status.ok()) {
        return status;
    }
    const ArchiveRead archive = read_archive(file);
    const std::vector<std::string> faults = describe_archive_faults(archive);
    for (const std::string& fault : faults) {
        output.err << path << ": " << fault << "\n";
    }
    const bool keep = parsed.has("keep");
    if (!faults.empty() && !keep) {
        return Status::failure(
            exit_damaged, path + ": damaged, nothing written (--keep writes what was decoded)");
    }
    const DiskFormat* format = format_of_media_type(archive.data.header.media_type());
    if (format == nullptr) {
        return Status::failure(exit_damaged, path + ": no image to write");
    }

    struct Output {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    std::vector<Output> outputs;
    const bool both_heads = parsed.has("both-heads");
    const ImageRead* images[] = {&archive.data, archive.label ? &*archive.label : nullptr};
    const std::string names[] = {parsed.value("output", path + ".img"),
                                 parsed.value("label-output", path + ".label.img")};
    for (int i = 0; i < 2; ++i) {
        if (images[i] == nullptr || (images[i]->image.empty() && keep)) {
            continue;
        }
        Output image{names[i], {}};
        status =
            image_file(path, *images[i], *format, both_heads || !images[i]->good(), image.bytes);
        if (!status.ok()) {
            return status;
        }
        outputs.push_back(std::move(image));
    }
    const bool force = parsed.has("force");
    for (const Output& image : outputs) {
        if (!force && path_exists(image.path)) {
            return Status::failure(exit_file_error,
                                   image.path + ": exists already (--force replaces it)");
        }
    }
    for (const Output& image : outputs) {
        status = write_whole_file(image.path, image.bytes, force);
        if (!status.ok()) {
            return status;
        }
        output.out << image.path << ": " << format->name << ", " << image.bytes.size() << " bytes"
                   << (faults.empty() ? "" : ", damaged") << "\n";
    }
    return faults.empty()
               ? Status::good()
               : Status::failure(exit_damaged, path + ": damaged, written as far as decoded");
}

}  // namespace

int extract_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool extract", help, output, extract);
}

}  // namespace kova::tool
