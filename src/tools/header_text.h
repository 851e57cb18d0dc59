#pragma once
// The texts of an archive header from what a user writes: UTF-8 in, code page 437 out.

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/tool_status.h"

namespace kova::tool {

constexpr std::size_t max_description = 59;
constexpr std::size_t max_label_text = 720;

// `utf8` in code page 437, CR LF line ends as LF, a tab as spaces up to the next multiple of 8
// columns, a byte-order mark at the start left out, at most `max_characters` characters. A
// character that code page 437 lacks, a control character other than a line end (and a line end
// unless `lines`), invalid UTF-8 or a text too long is refused, naming `source` (the file or
// option it came from) and where.
Status header_text_from_utf8(std::string_view utf8, std::size_t max_characters, bool lines,
                             const std::string& source, std::string& cp437);

}  // namespace kova::tool
