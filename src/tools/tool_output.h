#pragma once
// Where a kovatool command writes: its report, its errors, and whether a person watches the
// error stream (progress is drawn there only then).

#include <ostream>

#include "tools/tool_status.h"

namespace kova::tool {

struct ToolOutput {
    std::ostream& out;
    std::ostream& err;
    bool err_is_terminal = false;
};

// Writes the failure's line, when it has one, to the error stream; its exit code.
inline int report_failure(ToolOutput& output, const Status& status) {
    if (!status.message.empty()) {
        output.err << status.message << "\n";
    }
    return status.code;
}

}  // namespace kova::tool
