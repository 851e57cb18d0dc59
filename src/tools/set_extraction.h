#pragma once
// extract SETDIR/ --directory OUT/: the images of every member NAME._nn of the sets in SETDIR
// as OUT/NAME._nn.img and OUT/NAME._nn.label.img, for a Gotek or an emulator, made whole or not
// at all: nothing of the set is written when a member is damaged or missing, unless kept.

#include <ostream>
#include <string>
#include <vector>

#include "tools/command_line.h"
#include "tools/disk_formats.h"
#include "tools/tool_output.h"

namespace kova::tool {

// What extract made of one archive file, for its report.
struct ExtractedMember {
    std::string archive;
    const DiskFormat* format = nullptr;
    std::vector<std::string> faults;
    std::vector<std::string> notes;
    std::vector<std::string> images;  // the image files, data image first
};

// The JSON object of an extraction: every archive with its images, faults and notes, the
// problems of the sets, and whether the images were written.
void write_extraction_json(std::ostream& out, const std::vector<ExtractedMember>& members,
                           const std::vector<std::string>& set_problems, bool written);

// The command with a set directory as its operand.
Status extract_set(const ParsedArguments& parsed, ToolOutput& output);

}  // namespace kova::tool
