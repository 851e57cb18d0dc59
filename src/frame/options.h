#pragma once
// The DOS options of the command line: /L, /LO, /D:x and /F:name.

#include <string>
#include <vector>

namespace kova {

struct Kova;

// Applies the options in order; ends the run through finish(1) on a bad /D: letter. Arguments
// that are none of the options are passed over.
void parse_options(Kova& kova, const std::vector<std::string>& arguments);

}  // namespace kova
