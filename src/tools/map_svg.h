#pragma once
// The map of a diskette as an SVG picture, for a report or a web page: one rectangle per sector,
// sectors across and cylinders down, a block per head, each rectangle in the colour of its
// state, under a title and above a legend that counts the sectors of each state.

#include <string>

#include "tools/sector_map.h"

namespace kova::tool {

// The fill colour of a sector in `state`, as the picture writes it ("#2e9d48").
const char* state_fill(SectorState state);

// The picture: `title` (what was compared or read) and `subtitle` (the date, say) on top, shown
// with what they hold made safe. Every sector's rectangle is in the group of its head (id
// "head-0", "head-1"), the legend's marks in the group "legend".
std::string map_svg(const SectorMap& map, const std::string& title, const std::string& subtitle);

}  // namespace kova::tool
