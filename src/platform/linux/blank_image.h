#pragma once
// Whether a diskette image is blank, so that a stack may offer it to be written over.

#include <cstdint>
#include <functional>
#include <span>

namespace kova::linux_provider {

// Reads `buffer.size()` bytes from `offset` of the image; false when it cannot.
using ImageReader = std::function<bool(uint64_t offset, std::span<uint8_t> buffer)>;

// True when the image of `image_bytes` bytes holds no files: its boot sector lays out a FAT file
// system (512-byte sectors) whose root directory lies inside the image, and no entry of that
// directory is in use but a volume label. An image that is no FAT file system is not blank,
// since what it holds is not known; nor is one that cannot be read.
bool holds_no_files(const ImageReader& read, uint64_t image_bytes);

}  // namespace kova::linux_provider
