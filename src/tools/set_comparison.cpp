#include "tools/set_comparison.h"

#include <algorithm>

#include "tools/diskette_comparison.h"
#include "tools/drive_input.h"
#include "tools/file_access.h"
#include "tools/json_text.h"
#include "tools/set_directory.h"

namespace kova::tool {
namespace {

enum class Verdict { identical, different, missing, not_compared, no_label_image };

struct DisketteCheck {
    Comparison comparison;
    Verdict verdict = Verdict::identical;
    Status status;  // why it was not compared, or the comparison's exit code
};

// One member against its image.
DisketteCheck check_member(const std::string& archive, const std::string& image, bool label,
                           unsigned retries, bool quiet_notes, ToolOutput& output) {
    DisketteCheck check;
    check.comparison.archive = archive;
    check.comparison.diskette = image;
    check.comparison.label = label;
    check.status = compare_diskette(retries, quiet_notes, output, check.comparison);
    if (check.comparison.label_missing) {
        // Only some diskettes of a set have label diskettes.
        check.verdict = Verdict::no_label_image;
        check.status = Status::good();
    } else if (check.comparison.format != nullptr && !path_exists(image)) {
        check.verdict = Verdict::missing;
        check.status = Status::failure(exit_file_error, image + ": missing");
    } else if (!check.status.ok()) {
        check.verdict = Verdict::not_compared;
    } else if (!check.comparison.identical()) {
        check.verdict = Verdict::different;
        check.status =
            Status::failure(check.comparison.unreadable() > 0 ? exit_file_error : exit_damaged, "");
    }
    return check;
}

std::string line_of(const DisketteCheck& check) {
    const Comparison& comparison = check.comparison;
    switch (check.verdict) {
        case Verdict::identical:
            return comparison.diskette + ": identical to " + comparison.archive + " (" +
                   std::string(comparison.format->name) + ", " + std::to_string(comparison.tracks) +
                   " tracks)";
        case Verdict::different:
            if (!comparison.same_format) {
                return other_format_text(comparison);
            }
            return comparison.diskette + ": " + std::to_string(comparison.differences.size()) +
                   " of " + std::to_string(comparison.tracks) +
                   (comparison.differences.size() == 1 ? " tracks differs from "
                                                       : " tracks differ from ") +
                   comparison.archive +
                   (comparison.unreadable() > 0
                        ? " (" + std::to_string(comparison.unreadable()) + " unreadable)"
                        : "");
        case Verdict::missing:
            return comparison.diskette + ": missing, so not compared with " + comparison.archive;
        case Verdict::not_compared:
            return check.status.message;
        case Verdict::no_label_image:
            return comparison.archive + ": holds no label image";
    }
    return "";
}

const char* verdict_name(Verdict verdict) {
    switch (verdict) {
        case Verdict::identical:
            return "identical";
        case Verdict::different:
            return "different";
        case Verdict::missing:
            return "missing";
        case Verdict::not_compared:
            return "not_compared";
        case Verdict::no_label_image:
            return "no_label_image";
    }
    return "";
}

}  // namespace

Status compare_set(const ParsedArguments& parsed, ToolOutput& output) {
    const std::string& set_directory = parsed.operands[0];
    const std::string& image_directory = parsed.operands[1];
    if (!is_directory(image_directory)) {
        return Status::failure(exit_usage, image_directory +
                                               ": not a directory; a set is compared with the "
                                               "images of a directory (see kovatool compare "
                                               "--help)");
    }
    unsigned retries = default_retries;
    Status status = parse_retries(parsed, retries);
    DirectorySets sets;
    if (status.ok()) {
        status = sets_in_directory(set_directory, sets);
    }
    if (!status.ok()) {
        return status;
    }
    const bool label = parsed.has("label");
    const bool json = parsed.has("json");
    std::vector<DisketteCheck> checks;
    for (const SetMember& member : sets.members) {
        checks.push_back(
            check_member(join_path(set_directory, member.file),
                         join_path(image_directory, member.file + (label ? ".label.img" : ".img")),
                         label, retries, output.quiet || json, output));
        if (checks.back().status.code == exit_interrupted) {
            return checks.back().status;
        }
    }
    std::size_t counts[5] = {};
    int code = exit_good;
    for (const DisketteCheck& check : checks) {
        ++counts[static_cast<int>(check.verdict)];
        code = std::max(code, check.status.code);
    }
    if (output.quiet || json) {
        // The diskettes that could not be compared, said as errors are.
        for (const DisketteCheck& check : checks) {
            if (check.verdict == Verdict::missing || check.verdict == Verdict::not_compared) {
                report_failure(output, check.status);
            }
        }
    }
    if (output.quiet) {
        // Every other diskette is told of by the exit code alone.
    } else if (json) {
        output.out << "{" << json_name_member("set", set_directory) << ", "
                   << json_name_member("images", image_directory)
                   << ", \"image\": " << (label ? "\"label\"" : "\"data\"") << ", \"diskettes\": [";
        for (std::size_t i = 0; i < checks.size(); ++i) {
            const DisketteCheck& check = checks[i];
            output.out << (i ? ", " : "") << "{\"verdict\": \"" << verdict_name(check.verdict)
                       << "\", ";
            if (check.verdict == Verdict::identical || check.verdict == Verdict::different) {
                output.out << json_comparison_members(check.comparison) << "}";
            } else {
                output.out << json_name_member("archive", check.comparison.archive) << ", "
                           << json_name_member("diskette", check.comparison.diskette)
                           << ", \"error\": " << json_string(check.status.message) << "}";
            }
        }
        output.out << "], \"diskettes_identical\": " << counts[0]
                   << ", \"diskettes_different\": " << counts[1]
                   << ", \"diskettes_missing\": " << counts[2]
                   << ", \"diskettes_not_compared\": " << counts[3]
                   << ", \"diskettes_without_label_image\": " << counts[4]
                   << ", \"identical\": " << (code == exit_good ? "true" : "false") << "}\n";
    } else {
        for (const DisketteCheck& check : checks) {
            output.report(line_of(check));
        }
        output.report(
            "kovatool compare: " + set_directory + " against " + image_directory + ": " +
            std::to_string(checks.size()) + (checks.size() == 1 ? " diskette, " : " diskettes, ") +
            std::to_string(counts[0]) + " identical, " + std::to_string(counts[1]) +
            " different, " + std::to_string(counts[2]) + " missing" +
            (counts[3] > 0 ? ", " + std::to_string(counts[3]) + " not compared" : "") +
            (counts[4] > 0 ? ", " + std::to_string(counts[4]) + " without a label image" : ""));
    }
    // Every diskette is in the report already.
    return Status::failure(code, "");
}

}  // namespace kova::tool
