#include <algorithm>
#include <optional>
#include <system_error>

#include "format/archive_names.h"
#include "format/archive_writer.h"
#include "tools/background_writer.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/disk_formats.h"
#include "tools/drive_images.h"
#include "tools/drive_input.h"
#include "tools/file_access.h"
#include "tools/file_transaction.h"
#include "tools/header_text.h"
#include "tools/parallel_encoder.h"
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
    "  -j, --jobs=N              encode on N processors at a time (default: every one)\n"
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
    {"jobs", true, 'j'},   {"quiet", false, 'q'},
};

Status usage(const std::string& what) {
    return Status::failure(exit_usage, what + " (see kovatool pack --help)");
}

// No label text file is read beyond this: a text of the longest a label holds, each character
// taking the most bytes UTF-8 gives one of code page 437, each line end CR LF, is far below it.
constexpr std::size_t largest_label_file = 64 << 10;

// A label text file in code page 437.
Status read_label_text(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    Status status = read_whole_file(
        path, bytes, largest_label_file,
        ", too long for a label text (at most " + std::to_string(max_label_text) + " characters)");
    if (!status.ok()) {
        return status;
    }
    return header_text_from_utf8(std::string(bytes.begin(), bytes.end()), max_label_text, true,
                                 path, text);
}

Status not_a_diskette(const std::string& path, std::size_t size) {
    return Status::failure(exit_refused,
                           path + ": " + std::to_string(size) + " bytes" + not_an_image_size());
}

// What one archive file is made of, every input checked before anything is encoded.
struct ArchiveInput {
    std::string image;
    const DiskFormat* format = nullptr;
    std::string label_text;   // in code page 437
    std::string label_image;  // empty for none
    std::string label_image_text;
};

// Where pack reads its images from: files, read one at a time into one buffer, and standard
// input and drives, read once while the inputs are checked.
class ImageFiles {
  public:
    explicit ImageFiles(DriveImages& drives) : drives_(drives) {}

    // The format of the image at `path`: a drive's diskette's, or from the file's size.
    Status format_of(const std::string& path, const DiskFormat*& format) {
        if (Status status = drives_.read(path, format); !status.ok() || format != nullptr) {
            return status;
        }
        std::size_t size = 0;
        Status status =
            path == standard_stream
                ? read_whole_file(path, standard_input_, largest_image_bytes, not_an_image_size())
                : input_file_size(path, size);
        if (path == standard_stream) {
            size = standard_input_.size();
        }
        format = format_of_image_size(size);
        if (status.ok() && format == nullptr) {
            status = not_a_diskette(path, size);
        }
        return status;
    }

    // The bytes of the image at `path`, which must still have the size of `format`; valid until
    // the next call.
    Status read(const std::string& path, const DiskFormat& format,
                std::span<const uint8_t>& image) {
        if (drives_.holds(path)) {
            image = drives_.image(path);
            return Status::good();
        }
        if (path == standard_stream) {
            image = standard_input_;
            return Status::good();
        }
        Status status =
            read_whole_file(path, buffer_, format.image_bytes, ": it grew while it was read");
        if (status.code == exit_refused) {
            status.code = exit_file_error;
        } else if (status.ok() && buffer_.size() != format.image_bytes) {
            status = Status::failure(exit_file_error, path + ": changed while it was read (" +
                                                          std::to_string(buffer_.size()) +
                                                          " bytes now)");
        }
        image = buffer_;
        return status;
    }

  private:
    DriveImages& drives_;
    std::vector<uint8_t> standard_input_;
    std::vector<uint8_t> buffer_;
};

// Checks the inputs of one archive file: the sizes of its images and its label texts.
Status check_input(ImageFiles& files, const std::string& label_path,
                   const std::string& label_image_text_path, ArchiveInput& input) {
    Status status = files.format_of(input.image, input.format);
    if (status.ok() && !label_path.empty()) {
        status = read_label_text(label_path, input.label_text);
    }
    if (!status.ok() || input.label_image.empty()) {
        return status;
    }
    const DiskFormat* label_format = nullptr;
    status = files.format_of(input.label_image, label_format);
    if (status.ok() && label_format != input.format) {
        status = Status::failure(
            exit_refused, input.label_image + ": a " + std::string(label_format->name) +
                              " image, but the label diskette takes the format of " + input.image +
                              ", " + std::string(input.format->name));
    }
    if (status.ok() && !label_image_text_path.empty()) {
        status = read_label_text(label_image_text_path, input.label_image_text);
    }
    return status;
}

// Encodes the archive file of `input` into `file`: the data image, and the label image behind it
// when there is one.
Status encode_archive(const ArchiveInput& input, HeaderFields fields, ImageFiles& files,
                      ParallelEncoder& encoder, std::vector<uint8_t>& single_sided,
                      std::vector<uint8_t>& file) {
    const DiskFormat& format = *input.format;
    fields.media_type = static_cast<uint8_t>(format.media_type);
    file.clear();
    const std::pair<const std::string*, const std::string*> images[] = {
        {&input.image, &input.label_text}, {&input.label_image, &input.label_image_text}};
    for (const auto& [path, label_text] : images) {
        if (path->empty()) {
            continue;
        }
        std::span<const uint8_t> disk;
        Status status = files.read(*path, format, disk);
        if (!status.ok()) {
            return status;
        }
        fields.label_text = *label_text;
        encoder.append_image(file, make_header(fields),
                             archive_image_of(format, disk, single_sided),
                             format.geometry.track_bytes);
    }
    return Status::good();
}

// The value of a repeated option at `index`, when it was given once per image.
std::string nth(const std::vector<std::string>& values, std::size_t index) {
    return index < values.size() ? values[index] : std::string();
}

// What pack is asked to do, from its arguments: the images, where each archive goes, the
// header fields, and how to read and encode.
struct PackPlan {
    std::vector<std::string> images;
    bool set_mode = false;
    std::string output_name;         // -o
    bool to_output = false;          // -o -
    std::vector<std::string> paths;  // of the archives, one per image
    std::string directory;           // the archives go to, made where missing
    HeaderFields fields;             // the description; number and count filled in per archive
    unsigned number = 1;             // of a single archive
    unsigned count = 1;
    unsigned jobs = 1;
    unsigned retries = default_retries;
};

// The usage errors: what must and must not be given together.
Status check_usage(const ParsedArguments& parsed) {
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
    return Status::good();
}

// The plan of `parsed`, its usage checked and its values read.
Status parse_pack_plan(const ParsedArguments& parsed, PackPlan& plan) {
    if (Status status = check_usage(parsed); !status.ok()) {
        return status;
    }
    plan.images = parsed.operands;
    plan.set_mode = parsed.has("set");
    Status status = header_text_from_utf8(parsed.value("description"), max_description, false,
                                          "--description", plan.fields.description);
    // A single archive named NAME._nn is diskette nn unless told otherwise.
    plan.output_name = parsed.value("output");
    plan.to_output = !plan.set_mode && plan.output_name == standard_stream;
    plan.number = plan.set_mode ? 1 : member_number(base_name(plan.output_name)).value_or(1);
    plan.count = plan.set_mode ? static_cast<unsigned>(plan.images.size()) : 1;
    if (status.ok() && parsed.has("disk-number")) {
        status = parse_number(parsed.value("disk-number"), 1, 255, "--disk-number", plan.number);
    }
    if (status.ok() && parsed.has("disk-count")) {
        status = parse_number(parsed.value("disk-count"), 1, 255, "--disk-count", plan.count);
    }
    if (status.ok()) {
        status = parse_jobs(parsed, plan.jobs);
    }
    if (status.ok()) {
        status = parse_retries(parsed, plan.retries);
    }
    if (!status.ok()) {
        return status;
    }
    if (plan.number > plan.count) {
        return usage(parsed.has("disk-number")
                         ? "--disk-number " + std::to_string(plan.number) +
                               " is above --disk-count " + std::to_string(plan.count)
                         : "diskette " + std::to_string(plan.number) + " (from the name " +
                               base_name(plan.output_name) + ") is above --disk-count " +
                               std::to_string(plan.count) + "; give --disk-count");
    }
    for (std::size_t i = 0; i < plan.images.size(); ++i) {
        plan.paths.push_back(plan.set_mode
                                 ? join_path(parsed.value("directory"),
                                             archive_file_name(parsed.value("set"), i + 1))
                                 : plan.output_name);
    }
    const std::size_t slash = plan.output_name.find_last_of('/');
    plan.directory = plan.set_mode                ? parsed.value("directory")
                     : slash != std::string::npos ? plan.output_name.substr(0, slash)
                                                  : "";
    return Status::good();
}

// Where the archives go is checked first, then every input, so that a refused one is found
// before anything is written or any work is done, and no drive is read in vain.
Status check_inputs(const ParsedArguments& parsed, const PackPlan& plan, FileTransaction& files,
                    ImageFiles& image_files, std::vector<ArchiveInput>& inputs) {
    for (const std::string& path : plan.paths) {
        if (Status status = plan.to_output ? Status::good() : files.check_free(path);
            !status.ok()) {
            return status;
        }
    }
    inputs.assign(plan.images.size(), {});
    for (std::size_t i = 0; i < plan.images.size(); ++i) {
        inputs[i].image = plan.images[i];
        inputs[i].label_image = nth(parsed.values("label-image"), i);
        Status status = check_input(image_files, nth(parsed.values("label"), i),
                                    nth(parsed.values("label-image-text"), i), inputs[i]);
        if (!status.ok()) {
            return status;
        }
    }
    return Status::good();
}

// Encodes and writes the archives, one at a time in buffers kept from one to the next: each goes
// to its temporary file (or standard output), written while the next one is built, and the files
// take their names only when every one is written. The report's lines in `report`.
Status write_archives(const PackPlan& plan, const std::vector<ArchiveInput>& inputs,
                      FileTransaction& files, ImageFiles& image_files, ToolOutput& output,
                      std::vector<std::string>& report) {
    if (!plan.to_output) {
        // The directories the archives go to are made, with their parents, as they are missing.
        if (Status status = files.make_directories(plan.directory); !status.ok()) {
            return status;
        }
    }
    std::optional<BackgroundWriter> writer;
    if (!plan.to_output) {
        try {
            writer.emplace(files);
        } catch (const std::system_error& error) {
            return Status::failure(
                exit_file_error, std::string("cannot start the thread that writes the archives: ") +
                                     error.code().message());
        }
    }
    // After the writer, which needs its thread: the encoder works on as many as it can start.
    ParallelEncoder encoder(plan.jobs);
    std::vector<uint8_t> single_sided;
    std::vector<uint8_t> file;
    HeaderFields fields = plan.fields;
    for (std::size_t i = 0; i < plan.images.size(); ++i) {
        fields.disk_number = static_cast<uint8_t>(plan.set_mode ? i + 1 : plan.number);
        fields.disk_count = static_cast<uint8_t>(plan.count);
        Status status = encode_archive(inputs[i], fields, image_files, encoder, single_sided, file);
        if (!status.ok()) {
            return status;
        }
        report.push_back(plan.paths[i] + ": " + std::string(inputs[i].format->name) +
                         ", diskette " + std::to_string(fields.disk_number) + " of " +
                         std::to_string(fields.disk_count) +
                         (inputs[i].label_image.empty() ? "" : ", with a label image") + ", " +
                         std::to_string(file.size()) + " bytes");
        status =
            plan.to_output ? write_standard_output(output, file) : writer->add(plan.paths[i], file);
        if (!status.ok()) {
            return status;
        }
    }
    if (writer) {
        if (Status status = writer->finish(); !status.ok()) {
            return status;
        }
    }
    return files.commit();
}

Status pack(const ParsedArguments& parsed, ToolOutput& output) {
    PackPlan plan;
    if (Status status = parse_pack_plan(parsed, plan); !status.ok()) {
        return status;
    }
    FileTransaction files(parsed.has("force"));
    DriveImages drives(output, plan.retries, parsed.has("keep-going"));
    ImageFiles image_files(drives);
    std::vector<ArchiveInput> inputs;
    std::vector<std::string> report;
    Status status = check_inputs(parsed, plan, files, image_files, inputs);
    if (status.ok()) {
        status = write_archives(plan, inputs, files, image_files, output, report);
    }
    if (!status.ok()) {
        return status;
    }
    if (!parsed.has("quiet")) {
        for (const std::string& line : report) {
            report_beside(output, plan.to_output, line);
        }
    }
    return drives.outcome();
}

}  // namespace

int pack_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool pack", help, output, pack);
}

}  // namespace kova::tool
