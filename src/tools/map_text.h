#pragma once
// The map of a diskette on a terminal or in a log: one row per head, one cell per cylinder (80
// or 40 cells, within 80 columns) under a scale of cylinder numbers every ten, each cell the
// worst state of its track as a character of its own, in colour where the terminal has colours,
// and a legend line.

#include <string>

#include "tools/sector_map.h"

namespace kova::tool {

// The character of a cell in `state`: "." good, "?" not read, "D" differing, "X" unreadable.
char state_character(SectorState state);

// The map's lines, each ending in a line end; with `colour`, every cell and legend mark in the
// colours of its state (SGR sequences), reset at each line end.
std::string map_text(const SectorMap& map, bool colour);

// Whether a terminal shows colours: TERM names one that is not "dumb", and NO_COLOR is not set
// (or empty).
bool terminal_shows_colour();

}  // namespace kova::tool
