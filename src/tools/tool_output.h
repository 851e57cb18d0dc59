#pragma once
// Where a kovatool command writes: its report, its errors, and whether a person watches the
// error stream (progress is drawn there only then).

#include <ostream>
#include <string>
#include <string_view>

#include "tools/shown_text.h"
#include "tools/tool_status.h"

namespace kova::tool {

struct ToolOutput {
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal = false;
    unsigned err_columns = 80;  // the width of that terminal
    bool out_is_terminal = false;
    std::string command = "kovatool";  // "kovatool verify" once a command runs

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
