#pragma once
// The DOS services on Linux: files in the current directory and on paths (names without regard
// to case), the environment, the shell as a child process, standard output and process exit.

#include <map>

#include "platform/dos.h"
#include "platform/linux/break_vectors.h"
#include "platform/linux/buffered_file.h"
#include "platform/linux/opened_file.h"

namespace kova::linux_provider {

// What the DOS services need of the terminal.
class Console {
  public:
    virtual ~Console() = default;
    // Break checking is the terminal's mode: on, Ctrl-C is the terminal's interrupt key (SIGINT);
    // off, it reaches the program as a keystroke.
    virtual bool break_checking() = 0;
    virtual void set_break_checking(bool on) = 0;
    // Hands the terminal to a child in its normal mode, and takes it back afterwards.
    virtual void leave() = 0;
    virtual void enter() = 0;
    // Standard output; held back while the program's screen is shown.
    virtual void write_stdout(std::string_view text) = 0;
};

class LinuxDos : public Dos {
  public:
    // Keeps `opened` up to date with the file opened last while it stays open; it must
    // outlive the services.
    LinuxDos(Console& console, BreakVectors& vectors, OpenedFile& opened);
    ~LinuxDos() override;
    LinuxDos(const LinuxDos&) = delete;
    LinuxDos& operator=(const LinuxDos&) = delete;

    // 5.00.
    Version version() override;
    uint8_t get_break_flag() override;
    uint8_t set_break_flag(uint8_t state) override;
    InterruptHandler get_vector(uint8_t number) override;
    void set_vector(uint8_t number, InterruptHandler handler) override;
    // Regular files only; no file is hidden or a system file on Linux, so every regular file
    // answers any attribute mask.
    std::optional<std::string> find_first(std::string_view pattern,
                                          uint8_t attribute_mask) override;
    // Regular files only, found without regard to case; opened without waiting, so that a FIFO
    // or a device cannot hold the program up, and refused when the file opened is not regular.
    // Each is read through a buffer of its own (buffered_file.h).
    std::optional<FileHandle> open_read(std::string_view path) override;
    int read(FileHandle handle, std::span<uint8_t> buffer) override;
    // Why the last read that failed did, in the system's words ("Input/output error"); empty
    // when none failed.
    const std::string& read_error() const { return read_error_; }
    std::optional<uint32_t> seek(FileHandle handle, SeekOrigin origin, int32_t offset) override;
    bool close(FileHandle handle) override;
    std::optional<std::string> environment(std::string_view name) override;
    // Runs `program` (looked up on PATH when it has no `/`) as a child with the terminal in its
    // normal mode; SIGINT and SIGQUIT belong to the child while it runs. A child killed by a
    // signal answers 128 plus the signal number.
    int execute(const std::string& program, const std::vector<std::string>& arguments) override;
    void write_stdout(std::string_view text) override;
    [[noreturn]] void exit_process(int code) override;

  private:
    void close_all();

    Console& console_;
    BreakVectors& vectors_;
    OpenedFile& opened_;
    FileHandle opened_handle_ = no_file;  // the handle of the file `opened_` names
    std::string read_error_;
    std::map<FileHandle, BufferedFile> files_;
};

}  // namespace kova::linux_provider
