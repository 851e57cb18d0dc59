#pragma once
// Start-up: what the program takes over before its first screen.

namespace kova {

struct Kova;

// Ends the process with exit code 1 when DOS is older than 3.20; otherwise takes over the break
// and critical-error vectors and break checking and sets up screen and keyboard.
void startup(Kova& kova);

}  // namespace kova
