#pragma once
// Renaming a file without ever replacing another, on every file system: both programs place
// their files with it (kova a written diskette of a stack, kovatool every file it makes).

#include <optional>
#include <string>

#include "platform/linux/image_file.h"

namespace kova::linux_provider {

// Renames `from` to `to` unless something has the name `to`: 0, EEXIST when something has it,
// or another errno. renameat2 with RENAME_NOREPLACE, atomic; where the file system lacks it
// (exFAT, FAT and many FUSE file systems, which have no hard links either) the name is first
// taken with an exclusive create, and the file then renamed over that empty placeholder.
int rename_no_replace(const std::string& from, const std::string& to);

// Renames the file at `from` to `directory`/`base``extension` or, where that name is taken, to
// the first free one of `base`-2`extension`, `base`-3`extension`, ... No file is replaced, and
// nothing is renamed when the file at `from` is no longer `identity`. The new path; nullopt
// when the file kept its name.
std::optional<std::string> rename_without_replacing(const std::string& from,
                                                    const FileIdentity& identity,
                                                    const std::string& directory,
                                                    const std::string& base,
                                                    const std::string& extension);

}  // namespace kova::linux_provider
