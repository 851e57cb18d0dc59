#include "tools/set_check.h"

#include <map>

#include "format/archive_names.h"

namespace kova::tool {
namespace {

// "members disagree on disk_count: 4 (SET._01, SET._02), 5 (SET._03)"
std::string disagreeing_counts(const std::vector<MemberFile*>& members) {
    std::map<uint8_t, std::string> names_of_count;
    for (const MemberFile* member : members) {
        if (member->disk_count) {
            std::string& names = names_of_count[*member->disk_count];
            names += (names.empty() ? "" : ", ") + member->name;
        }
    }
    std::string text = "members disagree on disk_count:";
    for (const auto& [count, names] : names_of_count) {
        text += (text.back() == ':' ? " " : ", ") + std::to_string(count) + " (" + names + ")";
    }
    return text;
}

}  // namespace

std::optional<unsigned> member_number(const std::string& name) {
    const NameParts parts = split_file_name(name);
    const std::string& extension = parts.extension;
    if (parts.base.empty() || extension.size() < 3 || extension.size() > 4 ||
        extension.compare(0, 2, "._") != 0 ||
        extension.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos) {
        return std::nullopt;
    }
    const unsigned number = disk_number_from_extension(extension);
    if (number == 0) {
        return std::nullopt;
    }
    return number;
}

void check_member_number(MemberFile& file) {
    const std::optional<unsigned> number = member_number(file.name);
    if (number && file.disk_number && *file.disk_number != *number) {
        file.problems.push_back("disk_number " + std::to_string(*file.disk_number) +
                                " does not match the file's number " + std::to_string(*number));
    }
}

std::vector<std::string> check_set(const std::string& set_name, std::vector<MemberFile*> members) {
    std::vector<std::string> problems;
    // The count most members give; on a tie, that of the lowest-numbered member.
    std::map<unsigned, MemberFile*> by_number;
    std::map<uint8_t, int> votes;
    for (MemberFile* member : members) {
        const unsigned number = member_number(member->name).value_or(0);
        auto [place, inserted] = by_number.emplace(number, member);
        if (!inserted) {
            problems.push_back("diskette " + std::to_string(number) +
                               " twice: " + place->second->name + " and " + member->name);
        }
        if (member->disk_count) {
            ++votes[*member->disk_count];
        }
    }
    std::optional<uint8_t> count;
    int most = 0;
    for (const auto& [number, member] : by_number) {
        if (member->disk_count && votes[*member->disk_count] > most) {
            most = votes[*member->disk_count];
            count = member->disk_count;
        }
    }
    if (!count) {
        return problems;  // no header could be read: each file says why
    }
    if (votes.size() > 1) {
        problems.push_back(disagreeing_counts(members));
    }
    for (MemberFile* member : members) {
        if (member->disk_count && *member->disk_count != *count) {
            member->problems.push_back("disk_count " + std::to_string(*member->disk_count) +
                                       ", the set's other members say " + std::to_string(*count));
        } else if (member_number(member->name).value_or(0) > *count) {
            member->problems.push_back("diskette " + std::to_string(*member_number(member->name)) +
                                       " of a set of " + std::to_string(*count));
        }
    }
    for (unsigned number = 1; number <= *count; ++number) {
        if (by_number.find(number) == by_number.end()) {
            problems.push_back("diskette " + std::to_string(number) + " missing (" +
                               archive_file_name(set_name, number) + ")");
        }
    }
    return problems;
}

}  // namespace kova::tool
