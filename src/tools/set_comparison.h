#pragma once
// compare SETDIR/ DIR/: every member NAME._nn of the sets in SETDIR compared with the image
// DIR/NAME._nn.img (DIR/NAME._nn.label.img with --label), as a kova stack leaves the diskettes
// it wrote: one line per diskette and a summary line, or one JSON object for the whole set. A
// missing image, or a member that cannot be compared, is reported, and the rest compared.

#include "tools/command_line.h"
#include "tools/tool_output.h"

namespace kova::tool {

// The command with a set directory as its first operand; the exit code of the worst diskette.
Status compare_set(const ParsedArguments& parsed, ToolOutput& output);

}  // namespace kova::tool
