#pragma once
// Naming of archive files: "NAME._nn" with nn the diskette number in lower-case hexadecimal.

#include <cstdint>
#include <string>
#include <string_view>

namespace kova {

// The search pattern that finds the members of a set.
constexpr std::string_view archive_pattern = "*._*";

// The name of diskette `number` (1 to 255) of set `set_name`: "%s._%02x".
std::string archive_file_name(std::string_view set_name, unsigned number);

// The base name and the extension (from its dot on) of a bare file name.
struct NameParts {
    std::string base;
    std::string extension;
};
NameParts split_file_name(std::string_view name);

// The value of the hexadecimal digits behind the first two characters of `extension` (the dot
// and the underscore), up to the first other character; 0 when there is none.
uint16_t disk_number_from_extension(std::string_view extension);

}  // namespace kova
