#pragma once
// The DOS of the tests: a settable version, break flag and vectors with a record of what was
// taken and given back, and an in-memory file system holding archive files.

#include "platform/dos.h"

namespace kova::test {

class TestDos : public Dos {
  public:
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
};

}  // namespace kova::test
