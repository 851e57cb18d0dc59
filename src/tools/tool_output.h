#pragma once
// Where a kovatool command writes: its report, its errors, and whether a person watches the
// error stream (progress is drawn there only then); and how it opens drives.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/shown_text.h"
#include "tools/tool_status.h"

namespace kova {
class Drive;
}

namespace kova::tool {

// Opens the drive that `path` names: good with `drive` set when it names a drive that holds a
// diskette, good with `drive` null when it names no drive (it is then read as an image file),
// and a failure naming the path when the drive is empty or its diskette cannot be read.
using DriveOpener = std::function<Status(const std::string& path, std::unique_ptr<Drive>& drive)>;

struct ToolOutput {
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal = false;
    unsigned err_columns = 80;  // the width of that terminal
    bool out_is_terminal = false;
    unsigned out_columns = 80;         // the width of that terminal
    std::string command = "kovatool";  // "kovatool verify" once a command runs
    bool quiet = false;                // --quiet: nothing but errors, no progress either
    // Takes the place of the block devices (tests give drives of their own); unset, every block
    // device is a drive, opened only for reading (drive_input.h).
    DriveOpener drive_opener = nullptr;

    // One line of the report, with what came from outside made safe to show.
    void report(std::string_view line) { out << shown(line) << "\n"; }
    // One line on the error stream: "kovatool COMMAND: FILE: what".
    void error(std::string_view line) { err << command << ": " << shown(line) << "\n"; }
};

// Writes the failure's line, when it has one, to the error stream; its exit code.
inline int report_failure(ToolOutput& output, const Status& status) {
    if (!status.message.empty()) {
        output.error(status.message);
    }
    return status.code;
}

}  // namespace kova::tool
