#pragma once
// The DOS of the tests: a settable version, break flag and vectors with a record of what was
// taken and given back, an in-memory file system with faults a test can inject one at a time,
// the environment, a record of the programs run, and standard output kept as text.
//
// Paths use `\` or `/`, are relative to the root (the current directory) and are matched
// without regard to case, as DOS does; the name of a file keeps the case it was added with.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace kova::test {

constexpr uint8_t attribute_read_only = 0x01;
constexpr uint8_t attribute_hidden = 0x02;
constexpr uint8_t attribute_system = 0x04;
constexpr uint8_t attribute_archive = 0x20;

// A fault that stays until the test clears it.
constexpr int always = -1;

class TestDos : public Dos {
  public:
    TestDos();

    // --- Version, break checking, vectors -------------------------------------------------

    Version dos_version{5, 0};
    uint8_t break_flag = 1;                // as DOS holds it now
    std::vector<uint8_t> break_flag_sets;  // every state passed to set_break_flag

    // The handler found in `number` before the program ran: a distinct function for 1Bh, 23h
    // and 24h, nullptr for any other vector.
    static InterruptHandler original_vector(uint8_t number);
    // The handler in `number` now.
    InterruptHandler vector(uint8_t number) const;

    struct VectorCall {
        bool set;  // false: get_vector
        uint8_t number;
        InterruptHandler handler;  // what was returned or set
    };
    std::vector<VectorCall> vector_calls;  // every get and set, in order

    // --- Files -----------------------------------------------------------------------------

    // Adds (or replaces) a regular file; its directories need not be added first.
    void add_file(const std::string& path, std::vector<uint8_t> bytes, uint8_t attributes = 0);
    void add_directory(const std::string& path);
    void remove(const std::string& path);
    bool exists(const std::string& path) const;
    // The bytes of a file (empty when there is none).
    std::vector<uint8_t> file_bytes(const std::string& path) const;

    // The next `times` opens of `path` fail (`always`: every one).
    void fail_open(const std::string& path, int times = always);
    // The read with this 1-based number (counted over every read call of the run) fails.
    void fail_read_call(int call_number);
    // The next `times` reads of `path` whose range takes in byte `offset` fail.
    void fail_read_at(const std::string& path, uint32_t offset, int times = 1);
    // The next `times` closes fail; the handle stays open.
    void fail_close(int times = 1);

    // Called with the path at the start of every open_read, before the faults are looked at:
    // a test can look at the screen there, or inject a fault for a later open.
    std::function<void(const std::string& path)> on_open;

    std::vector<std::string> opens;     // every path passed to open_read, as given
    std::vector<std::string> searches;  // every pattern passed to find_first
    std::vector<FileHandle> closes;     // every close asked, successful or not
    int read_calls = 0;
    // The paths of the files open now, in handle order.
    std::vector<std::string> open_files() const;

    // --- Environment, programs, output, exit -----------------------------------------------

    std::map<std::string, std::string> environment_variables;

    struct Execution {
        std::string program;
        std::vector<std::string> arguments;
    };
    std::vector<Execution> executions;
    // Stands in for the program run by execute (e.g. a shell drawing over the screen); its
    // result is execute's. Without it execute returns execute_result.
    std::function<int(const std::string&, const std::vector<std::string>&)> on_execute;
    int execute_result = 0;

    std::string stdout_text;
    int exit_code = -1;  // set by exit_process
    std::vector<std::string> closed_at_exit;

    // --- Dos -------------------------------------------------------------------------------

    Version version() override;
    uint8_t get_break_flag() override;
    uint8_t set_break_flag(uint8_t state) override;
    InterruptHandler get_vector(uint8_t number) override;
    void set_vector(uint8_t number, InterruptHandler handler) override;
    std::optional<std::string> find_first(std::string_view pattern,
                                          uint8_t attribute_mask) override;
    std::optional<FileHandle> open_read(std::string_view path) override;
    int read(FileHandle handle, std::span<uint8_t> buffer) override;
    std::optional<uint32_t> seek(FileHandle handle, SeekOrigin origin, int32_t offset) override;
    bool close(FileHandle handle) override;
    std::optional<std::string> environment(std::string_view name) override;
    int execute(const std::string& program, const std::vector<std::string>& arguments) override;
    void write_stdout(std::string_view text) override;
    [[noreturn]] void exit_process(int code) override;

  private:
    struct Entry {
        std::string path;  // as added, with `/`
        bool directory = false;
        uint8_t attributes = 0;
        std::vector<uint8_t> bytes;
    };
    struct OpenFile {
        std::string key;
        uint32_t position = 0;
    };
    struct ReadFault {
        std::string key;
        uint32_t offset;
        int times;
    };

    Entry* entry(std::string_view path);
    const Entry* entry(std::string_view path) const;

    std::map<uint8_t, InterruptHandler> vectors_;
    std::map<std::string, Entry> entries_;  // by folded path
    std::map<FileHandle, OpenFile> handles_;
    FileHandle next_handle_ = 5;  // 0 to 4 are DOS's own
    std::map<std::string, int> open_faults_;
    std::vector<int> failing_read_calls_;
    std::vector<ReadFault> read_faults_;
    int close_faults_ = 0;
};

}  // namespace kova::test
