#include "tools/standard_output.h"

namespace kova::tool {

Status write_standard_output(ToolOutput& output, std::span<const uint8_t> bytes) {
    if (output.out_is_terminal) {
        return Status::failure(exit_usage,
                               "-: standard output is a terminal; redirect it or give a file");
    }
    output.out.write(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<std::streamsize>(bytes.size()));
    output.out.flush();
    if (!output.out) {
        return Status::failure(exit_file_error, "-: cannot write to standard output");
    }
    return Status::good();
}

void report_beside(ToolOutput& output, bool out_carries_data, const std::string& line) {
    if (out_carries_data) {
        output.error(line);
    } else {
        output.report(line);
    }
}

}  // namespace kova::tool
