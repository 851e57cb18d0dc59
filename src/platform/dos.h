#pragma once
// DOS services that the program uses: version, break checking, interrupt vectors, file search and
// file I/O, the command interpreter, the environment, standard output and process exit.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

// A handler put into an interrupt vector. The break handlers' result is not used; the
// critical-error handler returns the AL value that tells DOS what to do with the failing call.
using InterruptHandler = int (*)();

using FileHandle = int16_t;
constexpr FileHandle no_file = -1;

// INT 21h function 42h, AL = 0, 1 or 2.
enum class SeekOrigin : uint8_t { start = 0, current = 1, end = 2 };

// Thrown by Dos::exit_process to end the run; the program entry catches it and returns its code.
struct ProcessExit {
    int code;
};

class Dos {
  public:
    virtual ~Dos() = default;

    // INT 21h function 30h: AL = major, AH = minor (3.20 gives 3 and 20). Cannot fail.
    struct Version {
        uint8_t major;
        uint8_t minor;
    };
    virtual Version version() = 0;

    // INT 21h function 33h, AL = 00h: the break-checking state, 0 or 1. Cannot fail.
    virtual uint8_t get_break_flag() = 0;
    // INT 21h function 33h, AL = 01h: sets the state and returns it as DOS now holds it.
    virtual uint8_t set_break_flag(uint8_t state) = 0;

    // INT 21h function 35h: the handler in vector `number` (1Bh, 23h or 24h). Cannot fail.
    virtual InterruptHandler get_vector(uint8_t number) = 0;
    // INT 21h function 25h: `handler` serves vector `number` from now on. Cannot fail.
    virtual void set_vector(uint8_t number, InterruptHandler handler) = 0;

    // INT 21h functions 1Ah and 4Eh: the bare name (no directory) of the first entry matching
    // `pattern` (DOS wildcards, names compared without regard to case, `\` or `/` before the name)
    // whose attributes fit `attribute_mask`; directories and volume labels never match. Entries
    // are searched in name order. nullopt when nothing matches or the directory cannot be read.
    virtual std::optional<std::string> find_first(std::string_view pattern,
                                                  uint8_t attribute_mask) = 0;

    // INT 21h function 3Dh, AL = 0: opens `path` for reading without text translation.
    // nullopt when the file cannot be opened.
    virtual std::optional<FileHandle> open_read(std::string_view path) = 0;
    // INT 21h function 3Fh: reads up to `buffer.size()` bytes; the number read (fewer at the end
    // of the file, 0 there), or -1 for a DOS error (the buffer's content is then undefined).
    virtual int read(FileHandle handle, std::span<uint8_t> buffer) = 0;
    // INT 21h function 42h: moves the file pointer; the new position, or nullopt on an error
    // (the handle is not open, or the position would be negative).
    virtual std::optional<uint32_t> seek(FileHandle handle, SeekOrigin origin, int32_t offset) = 0;
    // INT 21h function 3Eh: false when the handle is not open or the close failed.
    virtual bool close(FileHandle handle) = 0;

    // The value of environment variable `name`, or nullopt when it is not set.
    virtual std::optional<std::string> environment(std::string_view name) = 0;
    // INT 21h function 4Bh, AL = 00h: runs `program` with the argument vector `arguments`
    // (argument 0 first) and the program's environment and waits for it to end. Its exit code,
    // or -1 when it could not start.
    virtual int execute(const std::string& program, const std::vector<std::string>& arguments) = 0;

    // Standard output (DOS handle 1): writes the bytes as they are. Errors are not reported.
    virtual void write_stdout(std::string_view text) = 0;

    // INT 21h function 4Ch: closes every open file and ends the process with `code` (its low
    // 8 bits). Never returns: throws ProcessExit.
    [[noreturn]] virtual void exit_process(int code) = 0;
};

}  // namespace kova
