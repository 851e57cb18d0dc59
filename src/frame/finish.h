#pragma once
// The one way out of a run that has taken anything over.

#include <cstdint>

namespace kova {

struct Kova;

// Gives back what start-up took over, clears the screen, writes the final message and ends the
// process with `code`.
[[noreturn]] void finish(Kova& kova, int16_t code);

}  // namespace kova
