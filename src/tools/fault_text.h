#pragma once
// What is wrong with an archive, and where, in words; and what the program does with each
// oddity it tolerates.

#include <string>
#include <vector>

#include "format/image_reader.h"

namespace kova::tool {

// Every fault of a whole archive file, data image first; empty when it is good. A label
// image's faults begin with "label image: ".
std::vector<std::string> describe_archive_faults(const ArchiveRead& archive);

// Every note of a whole archive file, in file order.
std::vector<std::string> describe_archive_notes(const ArchiveRead& archive);

// "cylinder 3 head 1"
std::string track_name(std::size_t track);

// "0x1234ABCD"
std::string hex32(uint32_t value);

}  // namespace kova::tool
