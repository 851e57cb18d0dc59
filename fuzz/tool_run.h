#pragma once
// kovatool's commands run in-process on files in a scratch directory of the fuzzing process
// (in /dev/shm where there is one, so that the commands' syncs cost nothing).

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"
#include "tools/commands.h"

namespace kova::fuzz {

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

class ToolScratch {
  public:
    ToolScratch()
        : scratch_(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp"),
          directory_(scratch_.path().string()) {}

    // Empties the directory: each input starts from nothing.
    void clear() {
        for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
            std::filesystem::remove_all(entry.path());
        }
    }
    std::string path(const std::string& name) const { return directory_ + "/" + name; }
    void write(const std::string& name, std::span<const uint8_t> bytes) const {
        test::write_file(path(name), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> read(const std::string& name) const { return test::read_file(path(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    // Runs kovatool with `arguments`, its drives opened by `drives` when given.
    ToolRun run(const std::vector<std::string>& arguments,
                tool::DriveOpener drives = nullptr) const {
        std::ostringstream out;
        std::ostringstream err;
        tool::ToolOutput output{out, err, false};
        output.drive_opener = std::move(drives);
        const int code = tool::kovatool_main(arguments, output);
        return {code, out.str(), err.str()};
    }

  private:
    test::TemporaryDirectory scratch_;
    std::string directory_;
};

// One scratch directory for the whole fuzzing process, removed at its end.
inline ToolScratch& scratch() {
    static ToolScratch directory;
    return directory;
}

}  // namespace kova::fuzz
