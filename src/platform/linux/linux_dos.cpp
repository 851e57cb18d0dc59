#include "platform/linux/linux_dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/dos_names.h"
#include "platform/linux/dos_paths.h"

namespace kova::linux_provider {
namespace {

// Handles 0 to 4 are DOS's standard devices; files get the lowest free number from 5.
constexpr FileHandle first_file_handle = 5;

// SIGINT and SIGQUIT ignored in the program while a child runs, as system() does.
class ChildSignals {
  public:
    ChildSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &kept_interrupt_);
        sigaction(SIGQUIT, &ignore, &kept_quit_);
    }
    ~ChildSignals() {
        sigaction(SIGINT, &kept_interrupt_, nullptr);
        sigaction(SIGQUIT, &kept_quit_, nullptr);
    }
    ChildSignals(const ChildSignals&) = delete;
    ChildSignals& operator=(const ChildSignals&) = delete;

  private:
    struct sigaction kept_interrupt_;
    struct sigaction kept_quit_;
};

// In the child after fork: default signals, then the program. Writes errno to `report` when the
// program cannot be started.
[[noreturn]] void run_child(const std::string& program, const std::vector<char*>& argv,
                            int report) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    execvp(program.c_str(), argv.data());
    int error = errno;
    ssize_t ignored = ::write(report, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

}  // namespace

LinuxDos::LinuxDos(Console& console, BreakVectors& vectors, OpenedFile& opened)
    : console_(console), vectors_(vectors), opened_(opened) {}

LinuxDos::~LinuxDos() {
    close_all();
}

Dos::Version LinuxDos::version() {
    return {5, 0};
}

uint8_t LinuxDos::get_break_flag() {
    return console_.break_checking() ? 1 : 0;
}

uint8_t LinuxDos::set_break_flag(uint8_t state) {
    console_.set_break_checking(state != 0);
    return get_break_flag();
}

InterruptHandler LinuxDos::get_vector(uint8_t number) {
    return vectors_.get(number);
}

void LinuxDos::set_vector(uint8_t number, InterruptHandler handler) {
    vectors_.set(number, handler);
}

std::optional<std::string> LinuxDos::find_first(std::string_view pattern, uint8_t) {
    SearchPath search = split_search_path(pattern);
    std::string directory;
    if (!search.directory.empty()) {
        std::optional<std::string> found = resolve_dos_path(search.directory);
        if (!found) {
            return std::nullopt;
        }
        directory = *found;
    }
    std::vector<std::string> names = matching_files(directory, search.pattern);
    if (names.empty()) {
        return std::nullopt;
    }
    return names.front();
}

std::optional<FileHandle> LinuxDos::open_read(std::string_view path) {
    std::optional<std::string> found = resolve_dos_path(path);
    if (!found) {
        return std::nullopt;
    }
    int fd = ::open(found->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    FileHandle handle = first_file_handle;
    while (files_.count(handle) != 0) {
        ++handle;
    }
    files_.emplace(handle, BufferedFile(fd));
    opened_.name = found->substr(found->find_last_of('/') + 1);
    ++opened_.openings;
    opened_handle_ = handle;
    return handle;
}

int LinuxDos::read(FileHandle handle, std::span<uint8_t> buffer) {
    auto file = files_.find(handle);
    if (file == files_.end()) {
        read_error_ = "the file is not open";
        return -1;
    }
    errno = 0;
    const int count = file->second.read(buffer);
    if (count < 0) {
        read_error_ = errno != 0 ? std::strerror(errno) : "the read failed";
    }
    return count;
}

std::optional<uint32_t> LinuxDos::seek(FileHandle handle, SeekOrigin origin, int32_t offset) {
    auto file = files_.find(handle);
    if (file == files_.end()) {
        return std::nullopt;
    }
    return file->second.seek(origin, offset);
}

bool LinuxDos::close(FileHandle handle) {
    auto file = files_.find(handle);
    if (file == files_.end()) {
        return false;
    }
    int fd = file->second.fd();
    files_.erase(file);
    if (handle == opened_handle_) {
        opened_.name.clear();
        opened_handle_ = no_file;
    }
    return ::close(fd) == 0;
}

std::optional<std::string> LinuxDos::environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

int LinuxDos::execute(const std::string& program, const std::vector<std::string>& arguments) {
    // The argument vector begins with argument 0, the name the program is called by ("COMMAND"
    // for the shell); without one the program's own name stands there.
    std::vector<std::string> words = arguments;
    if (words.empty()) {
        words.push_back(program);
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return -1;
    }
    // The child may change any file: what is buffered is read again afterwards.
    for (auto& [handle, file] : files_) {
        file.forget();
    }
    console_.leave();
    int status = -1;
    {
        ChildSignals child_signals;
        pid_t child = fork();
        if (child == 0) {
            run_child(program, argv, report[1]);
        }
        ::close(report[1]);
        if (child > 0) {
            int exec_error = 0;
            ssize_t got;
            do {
                got = ::read(report[0], &exec_error, sizeof exec_error);
            } while (got < 0 && errno == EINTR);
            int wait_status = 0;
            pid_t waited;
            do {
                waited = waitpid(child, &wait_status, 0);
            } while (waited < 0 && errno == EINTR);
            if (got == 0 && waited == child) {
                status =
                    WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
            }
        }
        ::close(report[0]);
    }
    console_.enter();
    return status;
}

void LinuxDos::write_stdout(std::string_view text) {
    console_.write_stdout(text);
}

void LinuxDos::exit_process(int code) {
    close_all();
    throw ProcessExit{code & 0xFF};
}

void LinuxDos::close_all() {
    for (auto& [handle, file] : files_) {
        ::close(file.fd());
    }
    files_.clear();
    opened_.name.clear();
    opened_handle_ = no_file;
}

}  // namespace kova::linux_provider
