#pragma once
// What stands in drives A: and B: (`--drive-a=PATH`, `--drive-b=PATH`): an image file, a block
// device, or a directory holding a stack of blank diskettes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/linux_drive.h"
#include "platform/linux/opened_file.h"
#include "platform/linux/result.h"

namespace kova::linux_provider {

// The drive that `path` stands for (null for no drive), or why it cannot stand in a drive: a
// directory is a stack of blanks, a block device a real
// drive, anything else an image file (a missing one an empty drive). An existing file whose size
// is none of the seven formats, or a file that is neither, is refused. Without a path the drive
// is `default_device` where it exists, otherwise there is no drive. `type` is `--type-x`;
// image files and stacks take `track_delay` per track; a stack names its written diskettes
// after `source` (stack_drive.h).
Result<std::unique_ptr<LinuxDrive>> set_up_drive(const std::optional<std::string>& path,
                                                 const std::string& default_device,
                                                 std::optional<uint8_t> type,
                                                 std::chrono::milliseconds track_delay,
                                                 const OpenedFile* source = nullptr);

// The value of `--drive-delay=MS`: a decimal number of milliseconds from 0 to 10000.
std::optional<std::chrono::milliseconds> parse_drive_delay(std::string_view text);

}  // namespace kova::linux_provider
