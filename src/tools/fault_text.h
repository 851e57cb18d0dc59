#pragma once
// What is wrong with an archive, and where, in words.

#include <string>
#include <vector>

#include "archive/image_reader.h"

namespace kova::tool {

// The fault of one image ("" for a good one), e.g. "the file ends inside cylinder 3 head 1";
// a label image's faults begin with "label image: ".
std::string describe_image_fault(const ImageRead& read, bool label_image);

// Every fault of a whole archive file; empty when it is good.
std::vector<std::string> describe_archive_faults(const ArchiveRead& archive);

// "0x1234ABCD"
std::string hex32(uint32_t value);

}  // namespace kova::tool
