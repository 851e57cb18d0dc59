#include "tools/set_directory.h"

#include <map>

#include "format/archive_names.h"
#include "platform/ascii_case.h"
#include "tools/file_access.h"

namespace kova::tool {

Status sets_in_directory(const std::string& directory, DirectorySets& sets) {
    sets = {};
    std::vector<std::string> names;
    Status status = list_files(directory, names);
    if (!status.ok()) {
        return status;
    }
    std::map<std::string, std::size_t> set_of_base;  // case-folded base -> index in sets.names
    for (const std::string& name : names) {
        const NameParts parts = split_file_name(name);
        if (parts.extension.compare(0, 2, "._") != 0) {
            continue;  // not "*._*": no member of a set
        }
        auto [place, inserted] = set_of_base.emplace(upper_ascii(parts.base), sets.names.size());
        if (inserted) {
            sets.names.push_back(parts.base);
        }
        sets.members.push_back({name, place->second});
    }
    if (sets.members.empty()) {
        return Status::failure(exit_file_error, directory + ": no archive files (NAME._nn) in it");
    }
    return Status::good();
}

}  // namespace kova::tool
