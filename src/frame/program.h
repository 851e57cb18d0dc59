#pragma once
// The program entry and the frame's operations: start-up, options, break handling and finish.

#include <cstdint>
#include <string>
#include <vector>

#include "frame/kova.h"

namespace kova {

// Runs the program on `platform` with the arguments after the program name, from start-up to
// the process exit, and returns the exit code. `ending`, when given, receives the last reason
// noted for an ending the screens did not explain (ending_note.h).
int run_program(Platform& platform, const std::vector<std::string>& arguments,
                EndingNote* ending = nullptr);

// The program entry: start-up, options, the set, the diskette loop, finish. Every way out ends
// the process (Dos::exit_process).
[[noreturn]] void program_entry(Kova& kova, const std::vector<std::string>& arguments);

// Ends the process with exit code 1 when DOS is older than 3.20; otherwise takes over the break
// and critical-error vectors and break checking and sets up screen and keyboard.
void startup(Kova& kova);
// Applies the options in order; ends the run through finish(1) on a bad /D: letter.
void parse_options(Kova& kova, const std::vector<std::string>& arguments);
void install_break_handlers(Kova& kova);
void restore_break_handlers(Kova& kova);
uint8_t get_break_flag(Kova& kova);
uint8_t set_break_flag(Kova& kova, uint8_t state);
// The handler of INT 1Bh and INT 23h: only sets abort_requested.
int break_handler();
// The handler of INT 24h: fails the DOS call (AL = 3).
int critical_error_handler();
// Gives back what start-up took over, clears the screen, writes the final message and ends the
// process with `code`.
[[noreturn]] void finish(Kova& kova, int16_t code);

}  // namespace kova
