#pragma once
// The result of a kovatool step: good, or an exit code with one line naming the file and the
// cause.

#include <string>
#include <utility>

namespace kova::tool {

// kovatool's exit codes, as its --help and the README list them.
enum ExitCode : int {
    exit_good = 0,        // everything asked was done, and everything checked is good
    exit_damaged = 1,     // an archive or a set is damaged, its checksum does not match, or a
                          // diskette differs from its archive
    exit_usage = 2,       // unknown command or option, missing or bad argument
    exit_refused = 3,     // an input refused: image size, text too long or not in code page 437
    exit_file_error = 4,  // a file or a diskette could not be read or written, or a file would be
                          // overwritten
    // Stopped by SIGINT, SIGTERM or SIGHUP, with nothing left half-made; the program then ends
    // by the signal itself.
    exit_interrupted = 130,
};

struct Status {
    int code = exit_good;
    std::string message;

    bool ok() const { return code == exit_good; }
    static Status good() { return {}; }
    static Status failure(int code, std::string message) { return {code, std::move(message)}; }
};

}  // namespace kova::tool
