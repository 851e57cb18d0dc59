#pragma once
// The diskette loop: the set, or the single archive file named with /F:.

#include <cstdint>

namespace kova {

struct Kova;

// Walks the set: 0, 1 or 2, the result of the last step that ran. Calls finish(1) itself when
// the set overview is left without a choice.
int8_t run_set(Kova& kova);
// Writes the one archive file: 0 when every step gave 0, else 1.
int8_t run_single(Kova& kova);

}  // namespace kova
