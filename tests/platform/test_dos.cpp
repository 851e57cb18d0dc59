#include "tests/platform/test_dos.h"

#include <algorithm>
#include <cctype>

#include "platform/dos_names.h"

namespace kova::test {
namespace {

// Distinct bodies, so that no two of them can be folded into one address.
int original_break_handler() {
    return 0x1B;
}
int original_control_c_handler() {
    return 0x23;
}
int original_critical_error_handler() {
    return 0x24;
}

// The key under which a path is kept: `/` separators, upper case, no trailing `/`.
std::string fold(std::string_view path) {
    std::string key = to_slash_path(path);
    for (char& c : key) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    while (!key.empty() && key.back() == '/') {
        key.pop_back();
    }
    return key;
}

// The folded directory of a folded path, with its trailing `/` (empty for the root).
std::string directory_of(const std::string& key) {
    std::size_t slash = key.rfind('/');
    return slash == std::string::npos ? std::string() : key.substr(0, slash + 1);
}

std::string bare_name(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TestDos::TestDos() {
    for (uint8_t number : {0x1B, 0x23, 0x24}) {
        vectors_[number] = original_vector(number);
    }
}

InterruptHandler TestDos::original_vector(uint8_t number) {
    switch (number) {
        case 0x1B:
            return original_break_handler;
        case 0x23:
            return original_control_c_handler;
        case 0x24:
            return original_critical_error_handler;
        default:
            return nullptr;
    }
}

InterruptHandler TestDos::vector(uint8_t number) const {
    auto it = vectors_.find(number);
    return it == vectors_.end() ? nullptr : it->second;
}

void TestDos::add_file(const std::string& path, std::vector<uint8_t> bytes, uint8_t attributes) {
    entries_[fold(path)] = Entry{to_slash_path(path), false, attributes, std::move(bytes)};
}

void TestDos::add_directory(const std::string& path) {
    entries_[fold(path)] = Entry{to_slash_path(path), true, 0x10, {}};
}

void TestDos::remove(const std::string& path) {
    entries_.erase(fold(path));
}

bool TestDos::exists(const std::string& path) const {
    return entry(path) != nullptr;
}

std::vector<uint8_t> TestDos::file_bytes(const std::string& path) const {
    const Entry* file = entry(path);
    return file == nullptr ? std::vector<uint8_t>{} : file->bytes;
}

void TestDos::fail_open(const std::string& path, int times) {
    open_faults_[fold(path)] = times;
}

void TestDos::fail_read_call(int call_number) {
    failing_read_calls_.push_back(call_number);
}

void TestDos::fail_read_at(const std::string& path, uint32_t offset, int times) {
    read_faults_.push_back({fold(path), offset, times});
}

void TestDos::fail_close(int times) {
    close_faults_ = times;
}

std::vector<std::string> TestDos::open_files() const {
    std::vector<std::string> paths;
    for (const auto& [handle, file] : handles_) {
        const Entry* open = entry(file.key);
        paths.push_back(open == nullptr ? file.key : open->path);
    }
    return paths;
}

TestDos::Entry* TestDos::entry(std::string_view path) {
    auto it = entries_.find(fold(path));
    return it == entries_.end() ? nullptr : &it->second;
}

const TestDos::Entry* TestDos::entry(std::string_view path) const {
    auto it = entries_.find(fold(path));
    return it == entries_.end() ? nullptr : &it->second;
}

Dos::Version TestDos::version() {
    return dos_version;
}

uint8_t TestDos::get_break_flag() {
    return break_flag;
}

uint8_t TestDos::set_break_flag(uint8_t state) {
    break_flag_sets.push_back(state);
    break_flag = state == 0 ? 0 : 1;
    return break_flag;
}

InterruptHandler TestDos::get_vector(uint8_t number) {
    InterruptHandler handler = vector(number);
    vector_calls.push_back({false, number, handler});
    return handler;
}

void TestDos::set_vector(uint8_t number, InterruptHandler handler) {
    vector_calls.push_back({true, number, handler});
    vectors_[number] = handler;
}

std::optional<std::string> TestDos::find_first(std::string_view pattern, uint8_t attribute_mask) {
    searches.emplace_back(pattern);
    SearchPath search = split_search_path(pattern);
    std::string directory = fold(search.directory);
    if (!directory.empty()) {
        directory.push_back('/');
    }
    // Read-only and archive files are always found; hidden and system ones only when asked for.
    const uint8_t needs_asking = attribute_hidden | attribute_system;
    for (const auto& [key, found] : entries_) {  // in name order
        if (found.directory || directory_of(key) != directory ||
            (found.attributes & needs_asking & ~attribute_mask) != 0) {
            continue;
        }
        std::string name = bare_name(found.path);
        if (dos_name_matches(search.pattern, name)) {
            return name;
        }
    }
    return std::nullopt;
}

std::optional<FileHandle> TestDos::open_read(std::string_view path) {
    opens.emplace_back(path);
    if (on_open) {
        on_open(opens.back());
    }
    std::string key = fold(path);
    auto fault = open_faults_.find(key);
    if (fault != open_faults_.end() && fault->second != 0) {
        if (fault->second > 0) {
            --fault->second;
        }
        return std::nullopt;
    }
    const Entry* file = entry(key);
    if (file == nullptr || file->directory) {
        return std::nullopt;
    }
    FileHandle handle = next_handle_++;
    handles_[handle] = OpenFile{key, 0};
    return handle;
}

int TestDos::read(FileHandle handle, std::span<uint8_t> buffer) {
    ++read_calls;
    auto open = handles_.find(handle);
    if (open == handles_.end()) {
        return -1;
    }
    auto failing_call =
        std::find(failing_read_calls_.begin(), failing_read_calls_.end(), read_calls);
    if (failing_call != failing_read_calls_.end()) {
        failing_read_calls_.erase(failing_call);
        return -1;
    }
    OpenFile& file = open->second;
    for (ReadFault& fault : read_faults_) {
        if (fault.times != 0 && fault.key == file.key && fault.offset >= file.position &&
            fault.offset - file.position < buffer.size()) {
            if (fault.times > 0) {
                --fault.times;
            }
            return -1;
        }
    }
    const Entry* data = entry(file.key);
    if (data == nullptr) {
        return -1;
    }
    std::size_t available =
        file.position < data->bytes.size() ? data->bytes.size() - file.position : 0;
    std::size_t count = std::min(available, buffer.size());
    std::copy_n(data->bytes.begin() + file.position, count, buffer.begin());
    file.position += static_cast<uint32_t>(count);
    return static_cast<int>(count);
}

std::optional<uint32_t> TestDos::seek(FileHandle handle, SeekOrigin origin, int32_t offset) {
    auto open = handles_.find(handle);
    if (open == handles_.end()) {
        return std::nullopt;
    }
    const Entry* data = entry(open->second.key);
    int64_t base = 0;
    if (origin == SeekOrigin::current) {
        base = open->second.position;
    } else if (origin == SeekOrigin::end) {
        base = data == nullptr ? 0 : static_cast<int64_t>(data->bytes.size());
    }
    int64_t position = base + offset;
    if (position < 0) {
        return std::nullopt;
    }
    open->second.position = static_cast<uint32_t>(position);
    return open->second.position;
}

bool TestDos::close(FileHandle handle) {
    closes.push_back(handle);
    if (handles_.count(handle) == 0) {
        return false;
    }
    if (close_faults_ != 0) {
        if (close_faults_ > 0) {
            --close_faults_;
        }
        return false;
    }
    handles_.erase(handle);
    return true;
}

std::optional<std::string> TestDos::environment(std::string_view name) {
    auto it = environment_variables.find(std::string(name));
    if (it == environment_variables.end()) {
        return std::nullopt;
    }
    return it->second;
}

int TestDos::execute(const std::string& program, const std::vector<std::string>& arguments) {
    executions.push_back({program, arguments});
    return on_execute ? on_execute(program, arguments) : execute_result;
}

void TestDos::write_stdout(std::string_view text) {
    stdout_text.append(text);
}

void TestDos::exit_process(int code) {
    closed_at_exit = open_files();
    handles_.clear();
    exit_code = code;
    throw ProcessExit{code};
}

}  // namespace kova::test
