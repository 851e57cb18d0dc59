#pragma once
// The checks that concern a set as a whole: every member present, the members agreeing on the
// number of diskettes, each header's disk_number that of its file name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kova::tool {

// What the set check needs of one archive file.
struct MemberFile {
    std::string name;                    // bare file name, e.g. "PROJECT._03"
    std::optional<uint8_t> disk_number;  // from its header, when the header could be read
    std::optional<uint8_t> disk_count;
    std::vector<std::string> problems;  // the set check adds its findings here
};

// The diskette number in an archive file name ("NAME._nn", nn one or two hexadecimal digits,
// 1 to 255); nullopt for any other name.
std::optional<unsigned> member_number(const std::string& name);

// Checks one file's header against its name: a disk_number that is not the file's number.
void check_member_number(MemberFile& file);

// Checks the members of one set (files whose names have the same base, without regard to case):
// missing diskettes, duplicate numbers and members that disagree on disk_count go into the
// result; members whose disk_count differs from that of most members also get a problem of
// their own.
std::vector<std::string> check_set(const std::string& set_name, std::vector<MemberFile*> members);

}  // namespace kova::tool
