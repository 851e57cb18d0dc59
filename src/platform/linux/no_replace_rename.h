#pragma once
// Renaming a file without ever replacing another.

#include <optional>
#include <string>

#include "platform/linux/image_file.h"

namespace kova::linux_provider {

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
