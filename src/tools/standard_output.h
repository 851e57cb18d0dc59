#pragma once
// Binary data on standard output ("-" as an output file).

#include <cstdint>
#include <span>

#include "tools/tool_output.h"

namespace kova::tool {

// Writes `bytes` to output.out; refused when that is a terminal, which binary data would only
// garble.
Status write_standard_output(ToolOutput& output, std::span<const uint8_t> bytes);

// Writes a line of the report: to output.out, or beside the errors when output.out carries data.
void report_beside(ToolOutput& output, bool out_carries_data, const std::string& line);

}  // namespace kova::tool
