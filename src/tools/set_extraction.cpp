#include "tools/set_extraction.h"

#include "tools/archive_images.h"
#include "tools/file_access.h"
#include "tools/file_transaction.h"
#include "tools/json_text.h"
#include "tools/set_check.h"
#include "tools/set_directory.h"

namespace kova::tool {
namespace {

// "out/A._01.img, out/A._01.label.img"
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

}  // namespace

void write_extraction_json(std::ostream& out, const std::vector<ExtractedMember>& members,
                           const std::vector<std::string>& set_problems, bool written) {
    out << "{\"archives\": [";
    bool good = set_problems.empty();
    for (std::size_t i = 0; i < members.size(); ++i) {
        const ExtractedMember& member = members[i];
        good = good && member.faults.empty();
        out << (i ? ", " : "") << "{" << json_name_member("archive", member.archive)
            << ", \"format\": " << (member.format ? json_string(member.format->name) : "null")
            << ", \"images\": [";
        for (std::size_t j = 0; j < member.images.size(); ++j) {
            out << (j ? ", " : "") << "{" << json_name_member("path", member.images[j])
                << ", \"image\": " << (j == 0 ? "\"data\"" : "\"label\"") << "}";
        }
        out << "], \"problems\": " << json_list(member.faults)
            << ", \"notes\": " << json_list(member.notes)
            << ", \"good\": " << (member.faults.empty() ? "true" : "false") << "}";
    }
    out << "], \"set_problems\": " << json_list(set_problems)
        << ", \"written\": " << (written ? "true" : "false")
        << ", \"good\": " << (good ? "true" : "false") << "}\n";
}

Status extract_set(const ParsedArguments& parsed, ToolOutput& output) {
    const std::string& set_directory = parsed.operands[0];
    const std::string out_directory = parsed.value("directory");
    DirectorySets sets;
    Status status = sets_in_directory(set_directory, sets);
    if (!status.ok()) {
        return status;
    }
    FileTransaction files(parsed.has("force"));
    for (const SetMember& member : sets.members) {
        if (status = files.check_free(join_path(out_directory, member.file + ".img"));
            !status.ok()) {
            return status;
        }
    }
    if (status = files.make_directories(out_directory); !status.ok()) {
        return status;
    }
    const ExtractRules rules{parsed.has("strict"), parsed.has("keep"), parsed.has("both-heads")};
    const bool json = parsed.has("json");
    std::vector<ExtractedMember> members;
    std::vector<MemberFile> checked(sets.members.size());
    bool damaged = false;
    for (std::size_t i = 0; i < sets.members.size(); ++i) {
        const std::string& file = sets.members[i].file;
        const std::string archive_path = join_path(set_directory, file);
        ArchiveImages archive;
        if (status = archive_images(archive_path, rules, archive); !status.ok()) {
            return status;
        }
        report_reading(archive_path, archive, !output.quiet && !json, output);
        checked[i] = {file, archive.disk_number, archive.disk_count, {}};
        check_member_number(checked[i]);
        for (const std::string& problem : checked[i].problems) {
            output.error(archive_path + ": " + problem);
        }
        archive.faults.insert(archive.faults.end(), checked[i].problems.begin(),
                              checked[i].problems.end());
        damaged = damaged || !archive.faults.empty();
        members.push_back({archive_path, archive.format, archive.faults, archive.notes, {}});
        for (const ArchiveImage& image : archive.images) {
            const std::string path =
                join_path(out_directory, file + (image.label ? ".label.img" : ".img"));
            members.back().images.push_back(path);
            // Once the set cannot be written whole, the rest is only checked.
            if (damaged && !rules.keep) {
                continue;
            }
            report_missing_tracks(path, image, output);
            status = image.label ? files.check_free(path) : Status::good();
            if (status.ok()) {
                status = files.add(path, image.bytes);
            }
            if (!status.ok()) {
                return status;
            }
        }
    }
    std::vector<std::string> set_problems;
    for (std::size_t set = 0; set < sets.names.size(); ++set) {
        std::vector<MemberFile*> of_set;
        for (std::size_t i = 0; i < sets.members.size(); ++i) {
            if (sets.members[i].set == set) {
                of_set.push_back(&checked[i]);
            }
        }
        for (const std::string& problem : check_set(sets.names[set], of_set)) {
            set_problems.push_back(problem);
            output.error(join_path(set_directory, sets.names[set]) + ": " + problem);
        }
    }
    damaged = damaged || !set_problems.empty();
    const bool written = !damaged || rules.keep;
    if (written) {
        if (status = files.commit(); !status.ok()) {
            return status;
        }
    } else {
        files.roll_back();
    }
    std::size_t images = 0;
    std::size_t damaged_members = 0;
    for (const ExtractedMember& member : members) {
        images += member.images.size();
        damaged_members += !member.faults.empty();
    }
    if (!output.quiet && json) {
        write_extraction_json(output.out, members, set_problems, written);
    } else if (!output.quiet) {
        for (const ExtractedMember& member : members) {
            output.report(member.archive + ": " +
                          (written
                               ? joined(member.images) + " (" + std::string(member.format->name) +
                                     ")" + (member.faults.empty() ? "" : ", damaged")
                           : member.faults.empty() ? "good, not written"
                                                   : "damaged, not written"));
        }
        std::string summary = "kovatool extract: " + set_directory + ": " +
                              std::to_string(members.size()) +
                              (members.size() == 1 ? " diskette" : " diskettes");
        if (damaged_members > 0) {
            summary += ", " + std::to_string(damaged_members) + " damaged";
        }
        if (!set_problems.empty()) {
            summary += ", " + std::to_string(set_problems.size()) +
                       (set_problems.size() == 1 ? " set problem" : " set problems");
        }
        summary += written ? "; " + std::to_string(images) + " images written to " + out_directory
                           : "; nothing written (--keep writes the set all the same)";
        output.report(summary);
    }
    // Every problem is in the report already.
    return Status::failure(damaged ? exit_damaged : exit_good, "");
}

}  // namespace kova::tool
