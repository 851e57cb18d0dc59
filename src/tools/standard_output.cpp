#include "tools/standard_output.h"

#include <cerrno>
#include <cstring>

namespace kova::tool {

Status write_standard_output(ToolOutput& output, std::span<const uint8_t> bytes) {
    if (output.out_is_terminal) {
        return Status::failure(exit_usage,
                               "-: standard output is a terminal; redirect it or give a file");
    }
    errno = 0;
    output.out.write(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<std::streamsize>(bytes.size()));
    output.out.flush();
    if (!output.out) {
        // The stream keeps no reason; the write under it left its errno.
        const int error = errno;
        return Status::failure(exit_file_error,
                               std::string("-: cannot write to standard output") +
                                   (error != 0 ? std::string(": ") + std::strerror(error) : ""));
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
