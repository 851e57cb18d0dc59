#include <algorithm>

#include "format/image_reader.h"
#include "format/media.h"
#include "platform/code_page_437.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/fault_text.h"
#include "tools/file_access.h"
#include "tools/file_source.h"
#include "tools/json_text.h"

namespace kova::tool {
namespace {

constexpr const char* help =
    "Usage: kovatool info [OPTIONS] ARCHIVE...\n"
    "Shows the header fields of each image of an archive file (media type, diskette number\n"
    "and count, stored checksum, description), its label text, how many records of each\n"
    "encoding (fill, packed, raw, other) the image holds with their bytes, and the notes on\n"
    "oddities that kova writes all the same. A damaged archive is shown as far as it can be\n"
    "read, with what is wrong. ARCHIVE - reads one archive from standard input.\n"
    "\n"
    "      --json    machine-readable output: one JSON object\n"
    "      --strict  count every note as damage\n"
    "  -q, --quiet   show nothing but errors; the exit code tells\n";

constexpr OptionSpec options[] = {{"json", false}, {"strict", false}, {"quiet", false, 'q'}};

struct EncodingRow {
    const char* name;
    EncodingUse ImageRead::*use;
};
constexpr EncodingRow encoding_rows[] = {{"fill", &ImageRead::fill},
                                         {"packed", &ImageRead::packed_records},
                                         {"raw", &ImageRead::raw},
                                         {"other", &ImageRead::other}};

// The label text's lines, each in UTF-8.
std::vector<std::string> label_lines(const ArchiveHeader& header) {
    std::vector<std::string> lines;
    const std::string label = header.label_text();
    for (std::size_t start = 0; start < label.size();) {
        const std::size_t end = std::min(label.find('\n', start), label.size());
        lines.push_back(cp437_to_utf8(std::string_view(label).substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// The label text in UTF-8, its line ends kept.
std::string label_text_utf8(const ArchiveHeader& header) {
    std::string text;
    for (const std::string& line : label_lines(header)) {
        text += line + "\n";
    }
    const std::string label = header.label_text();
    if (!label.empty() && label.back() != '\n') {
        text.pop_back();
    }
    return text;
}

void show_image(ToolOutput& output, const char* title, const ImageRead& read) {
    output.report(std::string("  ") + title + ":");
    if (read.fault == ImageFault::header_cut) {
        return;
    }
    const ArchiveHeader& header = read.header;
    output.report("    media type:   " + std::to_string(header.media_type()) + " (" +
                  std::string(media_name(header.media_type())) + ")");
    output.report("    diskette:     " + std::to_string(header.disk_number()) + " of " +
                  std::to_string(header.disk_count()));
    output.report("    checksum:     " + hex32(header.stored_checksum()));
    output.report("    description:  " + cp437_to_utf8(header.description()));
    output.report("    label text:");
    for (const std::string& line : label_lines(header)) {
        output.report("      | " + line);
    }
    output.report("    records:");
    for (const EncodingRow& row : encoding_rows) {
        const EncodingUse& use = read.*row.use;
        const std::string name = row.name;
        output.report(
            "      " + name + std::string(8 - name.size(), ' ') + std::to_string(use.records) +
            (use.records == 1 ? " record, " : " records, ") + std::to_string(use.bytes) + " bytes");
    }
}

void write_json_image(std::ostream& out, const ImageRead& read) {
    if (read.fault == ImageFault::header_cut) {
        out << "null";
        return;
    }
    const ArchiveHeader& header = read.header;
    out << "{\"signature\": " << (read.signature ? "true" : "false")
        << ", \"media_type\": " << unsigned{header.media_type()}
        << ", \"media_name\": " << json_string(media_name(header.media_type()))
        << ", \"disk_number\": " << unsigned{header.disk_number()}
        << ", \"disk_count\": " << unsigned{header.disk_count()}
        << ", \"stored_checksum\": " << header.stored_checksum()
        << ", \"description\": " << json_string(cp437_to_utf8(header.description()))
        << ", \"label_text\": " << json_string(label_text_utf8(header)) << ", \"records\": {";
    for (const EncodingRow& row : encoding_rows) {
        const EncodingUse& use = read.*row.use;
        out << (row.use == encoding_rows[0].use ? "" : ", ") << "\"" << row.name
            << "\": {\"records\": " << use.records << ", \"bytes\": " << use.bytes << "}";
    }
    out << "}}";
}

Status info(const ParsedArguments& parsed, ToolOutput& output) {
    if (parsed.operands.empty()) {
        return Status::failure(exit_usage, "no archive given (see kovatool info --help)");
    }
    if (std::count(parsed.operands.begin(), parsed.operands.end(), standard_stream) > 1) {
        return Status::failure(exit_usage, "standard input (-) can be read only once");
    }
    const bool json = parsed.has("json") && !output.quiet;
    const bool strict = parsed.has("strict");
    int code = exit_good;
    std::vector<uint8_t> buffer;  // every file is read through it
    if (json) {
        output.out << "{\"files\": [";
    }
    for (std::size_t i = 0; i < parsed.operands.size(); ++i) {
        const std::string& path = parsed.operands[i];
        FileSource source(buffer);
        Status status = source.open(path);
        const ArchiveRead archive =
            status.ok() ? read_archive(source, ImageUse::checksum_only) : ArchiveRead();
        if (status.ok()) {
            status = source.status();
        }
        if (json) {
            output.out << (i ? ", " : "") << "{" << json_name_member("path", path);
        }
        if (!status.ok()) {
            code = std::max(code, report_failure(output, status));
            if (json) {
                output.out << ", \"error\": " << json_string(status.message) << "}";
            }
            continue;
        }
        std::vector<std::string> problems = describe_archive_faults(archive);
        std::vector<std::string> notes = describe_archive_notes(archive);
        if (strict) {
            problems.insert(problems.end(), notes.begin(), notes.end());
            notes.clear();
        }
        if (json) {
            output.out << ", \"size\": " << archive.size << ", \"data\": ";
            write_json_image(output.out, archive.data);
            output.out << ", \"label\": ";
            if (archive.label) {
                write_json_image(output.out, *archive.label);
            } else {
                output.out << "null";
            }
            output.out << ", \"problems\": ";
            output.out << json_list(problems);
            output.out << ", \"notes\": ";
            output.out << json_list(notes);
            output.out << ", \"good\": " << (problems.empty() ? "true" : "false") << "}";
        } else if (!output.quiet) {
            output.report(path + ": " + std::to_string(archive.size) + " bytes");
            show_image(output, "data image", archive.data);
            if (archive.label) {
                show_image(output, "label image", *archive.label);
            }
            if (!notes.empty()) {
                output.report("  notes:");
            }
            for (const std::string& note : notes) {
                output.report("    " + note);
            }
        }
        for (const std::string& problem : problems) {
            output.error(path + ": " + problem);
            code = std::max(code, int{exit_damaged});
        }
    }
    if (json) {
        output.out << "], \"good\": " << (code == exit_good ? "true" : "false") << "}\n";
    }
    // Every failure is reported already.
    return Status::failure(code, "");
}

}  // namespace

int info_command(std::span<const std::string> arguments, ToolOutput& output) {
    return run_command(arguments, options, "kovatool info", help, output, info);
}

}  // namespace kova::tool
