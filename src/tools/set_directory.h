#pragma once
// The archive sets in a directory: every NAME._nn file in it, in name order, each with the set
// of its base name (without regard to case).

#include <string>
#include <vector>

#include "tools/tool_status.h"

namespace kova::tool {

struct SetMember {
    std::string file;  // the bare name, e.g. "PROJECT._01"
    std::size_t set;   // its set's index in DirectorySets::names
};

struct DirectorySets {
    std::vector<std::string> names;  // each set's base name, as its first member spells it
    std::vector<SetMember> members;  // in name order
};

// The sets in `directory`; a failure when it cannot be listed or holds no archive file.
Status sets_in_directory(const std::string& directory, DirectorySets& sets);

}  // namespace kova::tool
