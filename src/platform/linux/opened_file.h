#pragma once
// The file the DOS services opened last and still hold open: while the program writes a
// diskette, the archive file it reads the image from. A stack names a written diskette after it.

#include <cstdint>
#include <string>

namespace kova::linux_provider {

struct OpenedFile {
    std::string name;       // without its directory; empty once the file is closed
    uint64_t openings = 0;  // how many files have been opened so far
};

}  // namespace kova::linux_provider
