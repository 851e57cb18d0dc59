#pragma once
// The program entry: start-up, options, the set or the single file, finish.

#include <string>
#include <vector>

namespace kova {

struct EndingNote;
struct Kova;
struct Platform;

// Runs the program on `platform` with the arguments after the program name, from start-up to
// the process exit, and returns the exit code. `ending`, when given, receives the last reason
// noted for an ending the screens did not explain (run/ending_note.h).
int run_program(Platform& platform, const std::vector<std::string>& arguments,
                EndingNote* ending = nullptr);

// The program entry: start-up, options, the set, the diskette loop, finish. Every way out ends
// the process (Dos::exit_process).
[[noreturn]] void program_entry(Kova& kova, const std::vector<std::string>& arguments);

}  // namespace kova
