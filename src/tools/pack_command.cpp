#include <algorithm>

#include "archive/archive_names.h"
#include "archive/archive_writer.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/disk_formats.h"
#include "tools/drive_images.h"
#include "tools/drive_input.h"
#include "tools/file_access.h"
#include "tools/file_transaction.h"
#include "tools/header_text.h"
#include "tools/set_check.h"
#include "tools/standard_output.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool pack -o ARCHIVE [OPTIONS] IMAGE\n"
    "       kovatool pack --set NAME [--directory DIR] [OPTIONS] IMAGE...\n"
    "Builds an archive file from a diskette image, or a whole set (NAME._01, NAME._02, ...,\n"
    "disk numbers and count filled in) from several. An IMAGE may also be a drive: a block\n"
    "device (/dev/fd0, a USB floppy drive /dev/sdX, a loop device), whose diskette is read\n"
    "track by track. The format comes from the diskette, or from the image's size:\n"
    "160K 163,840, 180K 184,320, 320K 327,680, 360K 368,640, 720K 737,280, 1.2M 1,228,800,\n"
    "1.44M 1,474,560 bytes. Every track is stored in its smallest form (fill, packed or raw).\n"
    "\n"
    "  -o, --output=ARCHIVE      the archive file of a single IMAGE (- for standard output)\n"
    "      --set=NAME            build a set, one archive file per IMAGE, in order\n"
    "      --directory=DIR       where the set's files go (default: the current directory)\n"
    "      --description=TEXT    the set's description: one line, at most 59 characters\n"
    "      --label=FILE          the label text of an IMAGE: at most 720 characters; give it\n"
    "                            once per IMAGE, in order, or not at all\n"
    "      --label-image=IMAGE   a laser-label diskette image to follow a data image, of the\n"
    "                            same format; once per IMAGE, in order, or not at all\n"
    "      --label-image-text=FILE  the label text of each label image, in order\n"
    "      --disk-number=N       with -o: the diskette's number in its set (default: the\n"
    "                            number of a NAME._nn ARCHIVE, else 1)\n"
    "      --disk-count=N        with -o: the number of diskettes in the set (default 1)\n"
    "      --retries=N           read a track of a drive that cannot be read N more times\n"
    "                            (default 3), then sector by sector\n"
    "      --keep-going          pack the sectors of a drive that cannot be read as zeros, each\n"
    "                            named, and end with exit code 4, instead of packing nothing\n"
    "      --force               replace archive files that exist already\n"
    "  -q, --quiet               report nothing but errors\n"
    "\n"
    "IMAGE - reads the image from standard input. Texts are read as UTF-8 (a byte-order mark at\n"
    "the start is left out) and stored in code page 437; CR LF line ends become LF, a tab\n"
    "becomes spaces up to the next multiple of 8 columns. A character that code page 437 lacks,\n"
    "or a text too long, is refused and nothing is written. A set is written whole or not at\n"
    "all: after an error or an interruption no file of it is left behind.\n"
    "Single-sided formats (160K, 180K) still carry two records per cylinder: the head-1 tracks\n"
    "are stored as tracks of F6h, the byte formatting leaves, and the checksum covers them.\n";

constexpr OptionSpec options[] = {
    {"output", true, 'o'}, {"set", true},         {"directory", true},        {"description", true},
    {"label", true},       {"label-image", true}, {"label-image-text", true}, {"disk-number", true},
    {"disk-count", true},  {"retries", true},     {"keep-going", false},      {"force", false},
    {"quiet", false, 'q'},
};

Status usage(const std::string& what) {
    return Status::failure(exit_usage, what + " (see kovatool pack --help)");
}

// A label text file in code page 437.
Status read_label_text(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    Status status = read_whole_file(path, bytes);
    if (!status.ok()) {
        return status;
    }
    return header_text_from_utf8(std::string(bytes.begin(), bytes.end()), max_label_text, true,
                                 path, text);
}

// The image at `path`: a drive's diskette or an image file.
Status read_image(DriveImages& drives, const std::string& path, std::vector<uint8_t>& bytes,
                  const DiskFormat*& format) {
    Status status = drives.read(path, format);
    if (!status.ok()) {
        return status;
    }
    if (format != nullptr) {
        const std::span<const uint8_t> image = drives.image(path);
        bytes.assign(image.begin(), image.end());
        return status;
    }
    status = read_whole_file(path, bytes);
    if (!status.ok()) {
        return status;
    }
    format = format_of_image_size(bytes.size());
    if (format == nullptr) {
        return Status::failure(exit_refused, path + ": " + std::to_string(bytes.size()) +
                                                 " bytes is not the size of a diskette image (" +
                                                 std::string(format_names()) + ")");
    }
    return Status::good();
}

struct ArchivePlan {
    std::vector<uint8_t> bytes;
    std::string summary;
};

// The archive file of one data image (and its label image, when `label_image` is not empty).
Status plan_archive(DriveImages& drives, const std::string& image_path,
                    const std::string& label_path, const std::string& label_image_path,
                    const std::string& label_image_text_path, HeaderFields fields,
                    ArchivePlan& plan) {
    std::vector<uint8_t> image;
    const DiskFormat* format = nullptr;
    Status status = read_image(drives, image_path, image, format);
    if (status.ok() && !label_path.empty()) {
        status = read_label_text(label_path, fields.label_text);
    }
    if (!status.ok()) {
        return status;
    }
    fields.media_type = static_cast<uint8_t>(format->media_type);
    const uint16_t track_bytes = format->geometry.track_bytes;
    ArchiveFileBuilder builder;
    builder.image(make_header(fields), archive_image_of(*format, image), track_bytes);
    plan.summary = std::string(format->name) + ", diskette " + std::to_string(fields.disk_number) +
                   " of " + std::to_string(fields.disk_count);

    if (!label_image_path.empty()) {
        std::vector<uint8_t> label_image;
        const DiskFormat* label_format = nullptr;
        status = read_image(drives, label_image_path, label_image, label_format);
        if (status.ok() && label_format != format) {
            status = Status::failure(exit_refused,
                                     label_image_path + ": a " + std::string(label_format->name) +
                                         " image, but the label diskette takes the format of " +
                                         image_path + ", " + std::string(format->name));
        }
        fields.label_text.clear();
        if (status.ok() && !label_image_text_path.empty()) {
            status = read_label_text(label_image_text_path, fields.label_text);
        }
        if (!status.ok()) {
            return status;
        }
        builder.image(make_header(fields), archive_image_of(*format, label_image), track_bytes);
        plan.summary += ", with a label image";
    }
    plan.bytes = builder.data();
    return Status::good();
}

// The value of a repeated option at `index`, when it was given once per image.
std::string nth(const std::vector<std::string>& values, std::size_t index) {
    return index < values.size() ? values[index] : std::string();
}

Status pack(const ParsedArguments& parsed, ToolOutput& output) {
    const std::vector<std::string>& images = parsed.operands;
    const bool set_mode = parsed.has("set");
    if (images.empty()) {
        return usage("no image given");
    }
    if (set_mode == parsed.has("output")) {
        return usage("give either -o ARCHIVE or --set NAME");
    }
    if (!set_mode && images.size() > 1) {
        return usage("-o takes one image; use --set NAME for several");
    }
    if (set_mode && (parsed.has("disk-number") || parsed.has("disk-count"))) {
        return usage("--disk-number and --disk-count are filled in for a set");
    }
    if (!set_mode && parsed.has("directory")) {
        return usage("--directory goes with --set");
    }
    const std::string set_name = parsed.value("set");
    if (set_mode && (set_name.empty() || set_name.find('/') != std::string::npos)) {
        return usage("--set needs a plain name, not \"" + set_name + "\"");
    }
    if (images.size() > 255) {
        return usage("a set holds at most 255 diskettes");
    }
    const auto per_image = [&](std::string_view option, std::size_t count) {
        const std::size_t given = parsed.values(option).size();
        return given == 0 || given == count;
    };
    if (!per_image("label", images.size())) {
        return usage("give --label once per image or not at all");
    }
    if (!per_image("label-image", images.size())) {
        return usage("give --label-image once per image or not at all");
    }
    if (!per_image("label-image-text", parsed.values("label-image").size()) ||
        (parsed.has("label-image-text") && !parsed.has("label-image"))) {
        return usage("give --label-image-text once per label image or not at all");
    }

    if (std::count(images.begin(), images.end(), standard_stream) > 1) {
        return usage("standard input (-) can be read only once");
    }

    HeaderFields fields;
    Status status = header_text_from_utf8(parsed.value("description"), max_description, false,
                                          "--description", fields.description);
    // A single archive named NAME._nn is diskette nn unless told otherwise.
    const std::string output_name = parsed.value("output");
    const bool to_output = !set_mode && output_name == standard_stream;
    unsigned number = set_mode ? 1 : member_number(base_name(output_name)).value_or(1);
    unsigned count = set_mode ? static_cast<unsigned>(images.size()) : 1;
    if (status.ok() && parsed.has("disk-number")) {
        status = parse_number(parsed.value("disk-number"), 1, 255, "--disk-number", number);
    }
    if (status.ok() && parsed.has("disk-count")) {
        status = parse_number(parsed.value("disk-count"), 1, 255, "--disk-count", count);
    }
    unsigned retries = default_retries;
    if (status.ok()) {
        status = parse_retries(parsed, retries);
    }
    if (!status.ok()) {
        return status;
    }
    if (number > count) {
        return usage(parsed.has("disk-number")
                         ? "--disk-number " + std::to_string(number) + " is above --disk-count " +
                               std::to_string(count)
                         : "diskette " + std::to_string(number) + " (from the name " +
                               base_name(output_name) + ") is above --disk-count " +
                               std::to_string(count) + "; give --disk-count");
    }

    std::vector<std::string> paths;
    for (std::size_t i = 0; i < images.size(); ++i) {
        paths.push_back(
            set_mode ? join_path(parsed.value("directory"), archive_file_name(set_name, i + 1))
                     : output_name);
    }
    FileTransaction files(parsed.has("force"));
    for (const std::string& path : paths) {
        if (status = to_output ? Status::good() : files.check_free(path); !status.ok()) {
            return status;
        }
    }
    if (set_mode) {
        if (status = files.make_directories(parsed.value("directory")); !status.ok()) {
            return status;
        }
    }
    // Each archive goes to its temporary file as soon as it is built; the files take their
    // names only when every one is written, so that a refused input leaves nothing behind.
    std::vector<std::string> report;
    DriveImages drives(output, retries, parsed.has("keep-going"));
    for (std::size_t i = 0; i < images.size(); ++i) {
        fields.disk_number = static_cast<uint8_t>(set_mode ? i + 1 : number);
        fields.disk_count = static_cast<uint8_t>(count);
        ArchivePlan plan;
        status = plan_archive(drives, images[i], nth(parsed.values("label"), i),
                              nth(parsed.values("label-image"), i),
                              nth(parsed.values("label-image-text"), i), fields, plan);
        if (status.ok()) {
            status = to_output ? write_standard_output(output, plan.bytes)
                               : files.add(paths[i], plan.bytes);
        }
        if (!status.ok()) {
            return status;
        }
        report.push_back(paths[i] + ": " + plan.summary + ", " + std::to_string(plan.bytes.size()) +
                         " bytes");
    }
    if (status = files.commit(); !status.ok()) {
        return status;
    }
    if (!parsed.has("quiet")) {
        for (const std::string& line : report) {
            report_beside(output, to_output, line);
        }
    }
    return drives.outcome();
}

}  // namespace

int pack_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool pack", help, output, pack);
}

}  // namespace kova::tool
