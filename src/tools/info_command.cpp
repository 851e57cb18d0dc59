#include "archive/image_reader.h"
#include "diskette/media.h"
#include "platform/code_page_437.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/fault_text.h"
#include "tools/file_access.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool info ARCHIVE...\n"
    "Shows the header fields of each image of an archive file (media type, diskette number\n"
    "and count, stored checksum, description), its label text, and how many records of each\n"
    "encoding (fill, packed, raw, other) the image holds with their bytes. A damaged archive\n"
    "is shown as far as it can be read, with what is wrong.\n";

void show_use(std::ostream& out, const char* name, const EncodingUse& use) {
    out << "      " << name << std::string(8 - std::string_view(name).size(), ' ') << use.records
        << (use.records == 1 ? " record, " : " records, ") << use.bytes << " bytes\n";
}

void show_image(std::ostream& out, const char* title, const ImageRead& read) {
    out << "  " << title << ":\n";
    if (read.fault == ImageFault::header_cut) {
        return;
    }
    const ArchiveHeader& header = read.header;
    out << "    media type:   " << unsigned{header.media_type()} << " ("
        << media_name(header.media_type()) << ")\n"
        << "    diskette:     " << unsigned{header.disk_number()} << " of "
        << unsigned{header.disk_count()} << "\n"
        << "    checksum:     " << hex32(header.stored_checksum()) << "\n"
        << "    description:  " << cp437_to_utf8(header.description()) << "\n"
        << "    label text:\n";
    const std::string label = header.label_text();
    std::size_t start = 0;
    while (start < label.size()) {
        const std::size_t end = std::min(label.find('\n', start), label.size());
        out << "      | " << cp437_to_utf8(std::string_view(label).substr(start, end - start))
            << "\n";
        start = end + 1;
    }
    out << "    records:\n";
    show_use(out, "fill", read.fill);
    show_use(out, "packed", read.packed_records);
    show_use(out, "raw", read.raw);
    show_use(out, "other", read.other);
}

Status info(const ParsedArguments& parsed, ToolOutput& output) {
    if (parsed.operands.empty()) {
        return Status::failure(exit_usage,
                               "kovatool info: no archive given (see kovatool info --help)");
    }
    int code = exit_good;
    for (const std::string& path : parsed.operands) {
        std::vector<uint8_t> file;
        const Status status = read_whole_file(path, file);
        if (!status.ok()) {
            code = std::max(code, report_failure(output, status));
            continue;
        }
        const ArchiveRead archive = read_archive(file, ImageUse::checksum_only);
        output.out << path << ": " << file.size() << " bytes\n";
        show_image(output.out, "data image", archive.data);
        if (archive.label) {
            show_image(output.out, "label image", *archive.label);
        }
        for (const std::string& fault : describe_archive_faults(archive)) {
            output.err << path << ": " << fault << "\n";
            code = std::max(code, int{exit_damaged});
        }
    }
    // Every failure is reported already.
    return code == exit_good ? Status::good() : Status::failure(code, "");
}

}  // namespace

int info_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, {}, "kovatool info", help, output, info);
}

}  // namespace kova::tool
