#pragma once
// What stays on the user's terminal after the run: the text the program left on its screen.

#include <string>

#include "platform/bios_video.h"

namespace kova::linux_provider {

// The rows of `video` from row 0 to the cursor's row, each without its trailing blanks and
// ended by a line end, the empty rows at the end left out; after finish, the final message. In
// UTF-8, or with `utf8` false in ASCII (frames as '+', other characters outside ASCII as '?').
std::string text_to_cursor(const BiosVideo& video, bool utf8);

}  // namespace kova::linux_provider
