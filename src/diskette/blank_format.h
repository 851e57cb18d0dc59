#pragma once
// Preformatted blank diskette images: FAT12 with the standard layout of each format.

#include <cstdint>
#include <vector>

#include "diskette/media.h"

namespace kova {

// The image of an empty, freshly formatted diskette of `media_type` (1 to 7); empty for any
// other type.
std::vector<uint8_t> blank_diskette_image(MediaType media_type);

}  // namespace kova
