#pragma once
// The one way out of a run that has taken anything over.

#include <cstdint>

namespace kova {

struct Kova;

// Gives back what start-up took over, clears the screen, writes the final message and ends the
// process with `code`. It ends the run from wherever it is called, as DOS's process exit does:
// Dos::exit_process throws ProcessExit through every layer (nothing between catches it), and
// run_program (program.h) catches it and returns the code.
[[noreturn]] void finish(Kova& kova, int16_t code);

}  // namespace kova
