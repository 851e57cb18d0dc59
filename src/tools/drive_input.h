#pragma once
// Diskettes in drives as kovatool's inputs: wherever pack and compare read an image file they
// read a drive too, a block device (a PC floppy drive, a USB floppy drive, a loop device), with
// the Linux provider's drive: direct I/O, the floppy driver's geometry, else the device's size.

#include <memory>
#include <string>

#include "platform/drive.h"
#include "tools/command_line.h"
#include "tools/disk_formats.h"
#include "tools/tool_output.h"

namespace kova::tool {

// How many more times a track that cannot be read is read, unless --retries says otherwise.
constexpr unsigned default_retries = 3;

// The value of --retries (0 to 100), or default_retries when it is not given.
Status parse_retries(const ParsedArguments& parsed, unsigned& retries);

// What a command does with a drive: read it only, or write it too.
enum class DriveUse { reading, writing };

// The opener of block devices (see DriveOpener): the Linux provider's drive, opened only for
// reading unless `use` is writing; null for a path that is not a block device, "-" included.
Status open_block_device(const std::string& path, std::unique_ptr<Drive>& drive,
                         DriveUse use = DriveUse::reading);

// Opens `path` with output.drive_opener, or with open_block_device when that is unset.
Status open_drive(const ToolOutput& output, const std::string& path, std::unique_ptr<Drive>& drive,
                  DriveUse use = DriveUse::reading);

// The diskette at `path` as a drive, for the commands that work on diskettes alone: a drive as
// open_drive opens it, else an image file of one of the seven sizes (the Linux provider's image
// drive). A failure naming the path for an empty drive, a diskette that cannot be read, standard
// input, and a path that is no image file.
Status open_diskette(const ToolOutput& output, const std::string& path, DriveUse use,
                     std::unique_ptr<Drive>& drive);

// The format whose diskettes have `medium`; null for none.
const DiskFormat* format_of_medium(const MediumGeometry& medium);
// The same in `format`, or a refusal naming `path` for a medium of none of the formats.
Status known_format(const std::string& path, const MediumGeometry& medium,
                    const DiskFormat*& format);
// The geometry of the diskettes of `format` (one head for 160K and 180K).
MediumGeometry medium_of(const DiskFormat& format);
// "a 720K diskette", or "a diskette of 80 cylinders, 2 heads and 36 sectors per track".
std::string diskette_description(const MediumGeometry& medium);

}  // namespace kova::tool
