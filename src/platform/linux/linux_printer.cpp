#include "platform/linux/linux_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/executable_search.h"
#include "platform/linux/whole_io.h"

extern char** environ;

namespace kova::linux_provider {

namespace {

constexpr uint8_t status_ready = 0x90;
constexpr uint8_t status_io_error = 0x08;
constexpr uint8_t status_no_printer = 0x00;

bool path_exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::string parent_directory(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The program a command line starts: its first word.
std::string_view command_program(std::string_view command) {
    std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return {};
    }
    command.remove_prefix(start);
    return command.substr(0, command.find_first_of(" \t"));
}

}  // namespace

std::optional<PrinterDestination> parse_printer_destination(std::string_view value) {
    if (!value.empty() && value.front() == '|') {
        value.remove_prefix(1);
        if (command_program(value).empty()) {
            return std::nullopt;
        }
        return PrinterDestination{PrinterDestination::Kind::command, std::string(value)};
    }
    if (value.empty()) {
        return std::nullopt;
    }
    return PrinterDestination{PrinterDestination::Kind::path, std::string(value)};
}

PrinterDestination default_printer_destination(std::string_view path_list,
                                               std::string_view device_root) {
    if (find_executable("lp", path_list)) {
        return {PrinterDestination::Kind::command, "lp"};
    }
    for (std::string_view device : {"/usb/lp0", "/lp0"}) {
        std::string path = std::string(device_root) + std::string(device);
        if (path_exists(path)) {
            return {PrinterDestination::Kind::path, path};
        }
    }
    return {};
}

uint8_t bios_printer_status(int port_status) {
    return static_cast<uint8_t>((port_status & 0xF8) ^ (LP_PACK | LP_PERRORP));
}

LinuxPrinter::LinuxPrinter(PrinterDestination destination) : destination_(std::move(destination)) {}

LinuxPrinter::~LinuxPrinter() {
    close_device();
}

uint8_t LinuxPrinter::status(uint16_t port) {
    if (port != 0) {
        return status_no_printer;
    }
    switch (destination_.kind) {
        case PrinterDestination::Kind::none:
            return status_no_printer;
        case PrinterDestination::Kind::path:
            return path_status();
        case PrinterDestination::Kind::command:
            return find_executable(command_program(destination_.target)) ? status_ready
                                                                         : status_io_error;
    }
    return status_no_printer;
}

uint8_t LinuxPrinter::path_status() const {
    const std::string& path = destination_.target;
    // O_NONBLOCK: a printer that is busy or off line must not hold up the status call.
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT && access(parent_directory(path).c_str(), W_OK | X_OK) == 0) {
            return status_ready;  // the file will be created by the first label
        }
        return status_io_error;
    }
    int port_status = 0;
    uint8_t result =
        ioctl(fd, LPGETSTATUS, &port_status) == 0 ? bios_printer_status(port_status) : status_ready;
    ::close(fd);
    return result;
}

bool LinuxPrinter::open_device() {
    close_device();
    switch (destination_.kind) {
        case PrinterDestination::Kind::none:
            return false;
        case PrinterDestination::Kind::path:
            fd_ = open(destination_.target.c_str(),
                       O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
            return fd_ >= 0;
        case PrinterDestination::Kind::command:
            return start_command();
    }
    return false;
}

bool LinuxPrinter::start_command() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    // The command's output would land in the middle of the screen, so it goes nowhere; its
    // signals start from their defaults whatever the program has done with its own.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::string shell = "/bin/sh";
    std::string dash_c = "-c";
    char* arguments[] = {shell.data(), dash_c.data(), destination_.target.data(), nullptr};
    int failed = posix_spawn(&child_, shell.c_str(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (failed != 0) {
        child_ = -1;
        ::close(ends[1]);
        return false;
    }
    fd_ = ends[1];
    // A command that ends before it has read the whole label must not end the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved_sigpipe_);
    return true;
}

void LinuxPrinter::write(std::span<const uint8_t> bytes) {
    if (fd_ >= 0) {
        write_whole(fd_, bytes);
    }
}

void LinuxPrinter::close_device() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (child_ > 0) {
        int child_status = 0;
        while (waitpid(child_, &child_status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
        sigaction(SIGPIPE, &saved_sigpipe_, nullptr);
    }
}

}  // namespace kova::linux_provider
