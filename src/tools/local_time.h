#pragma once
// The time now as people read it, for the titles of maps and the comments of mapfiles.

#include <string>

namespace kova::tool {

// The local time now: "2026-12-21 06:35:28", or without `seconds` "2026-12-21 06:35".
std::string local_time_now(bool seconds = true);

}  // namespace kova::tool
