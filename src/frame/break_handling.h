#pragma once
// The break and critical-error handlers and DOS break checking, taken over at start-up and given
// back by finish.

#include <cstdint>

namespace kova {

struct Kova;

// The handler of INT 1Bh and INT 23h: only sets abort_requested.
int break_handler();
// The handler of INT 24h: fails the DOS call (AL = 3).
int critical_error_handler();
// Keeps the handlers found in INT 1Bh, 23h and 24h in kept_vectors and puts the program's own in
// their place.
void install_break_handlers(Kova& kova);
// Puts the handlers kept by install_break_handlers back.
void restore_break_handlers(Kova& kova);
// DOS break checking: 0 off, 1 on.
uint8_t get_break_flag(Kova& kova);
// Sets DOS break checking to `state`; the state DOS now holds.
uint8_t set_break_flag(Kova& kova, uint8_t state);

}  // namespace kova
