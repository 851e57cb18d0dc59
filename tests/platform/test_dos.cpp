// Placeholder until the in-memory file system lands: nothing found, nothing opened.
#include "test_dos.h"

namespace kova::test {

Dos::Version TestDos::version() {
    return {5, 0};
}
uint8_t TestDos::get_break_flag() {
    return 1;
}
uint8_t TestDos::set_break_flag(uint8_t state) {
    return state;
}
InterruptHandler TestDos::get_vector(uint8_t) {
    return nullptr;
}
void TestDos::set_vector(uint8_t, InterruptHandler) {}
std::optional<std::string> TestDos::find_first(std::string_view, uint8_t) {
    return std::nullopt;
}
std::optional<FileHandle> TestDos::open_read(std::string_view) {
    return std::nullopt;
}
int TestDos::read(FileHandle, std::span<uint8_t>) {
    return -1;
}
std::optional<uint32_t> TestDos::seek(FileHandle, SeekOrigin, int32_t) {
    return std::nullopt;
}
bool TestDos::close(FileHandle) {
    return false;
}
std::optional<std::string> TestDos::environment(std::string_view) {
    return std::nullopt;
}
int TestDos::execute(const std::string&, const std::vector<std::string>&) {
    return -1;
}
void TestDos::write_stdout(std::string_view) {}
void TestDos::exit_process(int code) {
    throw ProcessExit{code};
}

}  // namespace kova::test
