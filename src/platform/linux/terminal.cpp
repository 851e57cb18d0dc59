#include "platform/linux/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/echoed_text.h"
#include "platform/linux/signal_wakeup.h"
#include "platform/linux/whole_io.h"

namespace kova::linux_provider {
namespace {

// What a fatal signal's handler needs to give the terminal back: the mode found at start and the
// bytes that leave the full screen and the keypad's application mode. Written once when the
// terminal is taken over, before the handlers are installed.
constexpr int guarded_signals[] = {SIGSEGV, SIGBUS, SIGFPE,  SIGILL, SIGABRT,
                                   SIGQUIT, SIGINT, SIGTERM, SIGHUP};
constexpr int guarded_count = sizeof guarded_signals / sizeof guarded_signals[0];
struct termios guard_mode;
char guard_bytes[256];
std::size_t guard_length = 0;
struct sigaction guard_kept[guarded_count];
bool guard_installed[guarded_count];

void on_fatal_signal(int signal_number) {
    tcsetattr(STDIN_FILENO, TCSANOW, &guard_mode);
    ssize_t ignored = write(STDOUT_FILENO, guard_bytes, guard_length);
    (void)ignored;
    // SA_RESETHAND has put back the default: the signal ends the process as it would have.
    raise(signal_number);
}

// The terminal's string for the capability `name`; null when it has none.
const char* capability(const char* name) {
    char* value = tigetstr(name);
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// Sends the terminal's string for the capability `name`, if it has one.
void send_capability(const char* name) {
    if (const char* value = capability(name)) {
        putp(value);
        std::fflush(stdout);  // putp writes through stdio, curses around it
    }
}

// Whether the full screen is left for the terminal's normal screen. A terminal without an
// alternate screen (the Linux console) is cleared instead, so that it never keeps the program's
// screen.
bool has_alternate_screen() {
    return capability("rmcup") != nullptr;
}

void append_capability(const char* name) {
    const char* value = capability(name);
    if (value == nullptr) {
        return;
    }
    std::size_t length = std::strlen(value);
    if (guard_length + length <= sizeof guard_bytes) {
        std::memcpy(guard_bytes + guard_length, value, length);
        guard_length += length;
    }
}

void install_guard() {
    guard_length = 0;
    append_capability("sgr0");
    append_capability("cnorm");
    append_capability("rmkx");
    append_capability(has_alternate_screen() ? "rmcup" : "clear");
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int i = 0; i < guarded_count; ++i) {
        // Only where the signal would end the process untidily; a handler already there (a
        // sanitizer's) or an ignored signal stays as it is.
        sigaction(guarded_signals[i], nullptr, &guard_kept[i]);
        guard_installed[i] = guard_kept[i].sa_handler == SIG_DFL;
        if (guard_installed[i]) {
            sigaction(guarded_signals[i], &action, nullptr);
        }
    }
}

void remove_guard() {
    for (int i = 0; i < guarded_count; ++i) {
        if (guard_installed[i]) {
            sigaction(guarded_signals[i], &guard_kept[i], nullptr);
            guard_installed[i] = false;
        }
    }
}

// SIGWINCH and SIGCONT while the terminal is taken over: each wakes the keyboard's wait, so that
// a new size is followed at once, and a continue (after a stop, when the shell may have had the
// terminal) is noted for the screen to take the terminal back.
constexpr int terminal_signals[] = {SIGWINCH, SIGCONT};
struct sigaction terminal_signals_kept[2];
volatile std::sig_atomic_t continued = 0;

void on_terminal_signal(int signal_number) {
    if (signal_number == SIGCONT) {
        continued = 1;
    }
    wake_from_signal();
}

void take_terminal_signals() {
    struct sigaction action {};
    action.sa_handler = on_terminal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) {
        sigaction(terminal_signals[i], &action, &terminal_signals_kept[i]);
    }
}

void give_terminal_signals_back() {
    for (int i = 0; i < 2; ++i) {
        sigaction(terminal_signals[i], &terminal_signals_kept[i], nullptr);
    }
}

// Starts the colours where there are any to use; COLORS is known only after start_color.
ColourDepth start_colours() {
    const char* no_color = std::getenv("NO_COLOR");
    if ((no_color != nullptr && no_color[0] != '\0') || !has_colors() || start_color() == ERR) {
        return ColourDepth::none;
    }
    use_default_colors();
    return COLORS >= 16 ? ColourDepth::sixteen : ColourDepth::eight;
}

// Why curses could not start on the terminal: TERM is not set, no descriptor was free to read
// its description with, or the terminal type is one curses does not know ("kova cannot use the
// terminal type 'TERM'" and `why`).
std::string terminal_type_message(std::string_view why = "") {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        return "kova cannot tell the terminal's type: TERM is not set.";
    }
    int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe < 0 && (errno == EMFILE || errno == ENFILE)) {
        return std::string("kova cannot read the terminal's description: ") + std::strerror(errno) +
               ".";
    }
    if (probe >= 0) {
        ::close(probe);
    }
    return "kova cannot use the terminal type '" + echoed(term) + "'" + std::string(why) + ".";
}

// Why the terminal's type cannot show the screen: curses does not know it, or it cannot move
// the cursor to a place (a dumb terminal). Reads the terminal's description only.
Result<void> check_terminal_type() {
    int found = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &found) != OK) {
        return {terminal_type_message()};
    }
    bool addressable = capability("cup") != nullptr;
    del_curterm(cur_term);
    if (!addressable) {
        return {terminal_type_message(": it cannot move the cursor")};
    }
    return {};
}

}  // namespace

Result<void> check_terminal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        return {"kova needs a terminal: standard input and output must both be a terminal."};
    }
    if (Result<void> type = check_terminal_type(); !type.ok()) {
        return type;
    }
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 &&
        (size.ws_row < needed_rows || size.ws_col < needed_columns)) {
        return {"kova needs a terminal of at least 80 columns and 25 rows; this one has " +
                std::to_string(size.ws_col) + " columns and " + std::to_string(size.ws_row) +
                " rows."};
    }
    return {};
}

Terminal::~Terminal() {
    close();
}

Result<void> Terminal::open() {
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (tcgetattr(STDIN_FILENO, &guard_mode) != 0) {
        return {"kova cannot read the terminal's settings."};
    }
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        return {terminal_type_message()};
    }
    open_ = true;
    install_guard();
    continued = 0;
    take_terminal_signals();
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    nodelay(stdscr, TRUE);
    // Keys are read as the terminal sends them (the keyboard's own sequence reader), so curses'
    // keypad mode stays off and the application keypad is switched on here: its keys then send
    // sequences of their own (keypad Enter ESC O M) rather than the main keys' characters.
    send_capability("smkx");
    colours_ = start_colours();
    // A terminal that reported no size at the check is measured now.
    if (LINES < needed_rows || COLS < needed_columns) {
        std::string message =
            "kova needs a terminal of at least 80 columns and 25 rows; this one "
            "has " +
            std::to_string(COLS) + " columns and " + std::to_string(LINES) + " rows.";
        close();
        return {message};
    }
    return {};
}

void Terminal::close() {
    if (!open_) {
        return;
    }
    send_capability("rmkx");
    bool alternate_screen = has_alternate_screen();
    endwin();
    if (!alternate_screen) {
        send_capability("clear");
    }
    give_terminal_signals_back();
    remove_guard();
    delscreen(screen_);
    screen_ = nullptr;
    open_ = false;
    write_whole(STDOUT_FILENO, held_output_);
    held_output_.clear();
}

bool Terminal::break_checking() {
    struct termios mode;
    return tcgetattr(STDIN_FILENO, &mode) == 0 && (mode.c_lflag & ISIG) != 0;
}

void Terminal::set_break_checking(bool on) {
    if (!open_) {
        return;
    }
    if (on) {
        noraw();
        cbreak();
    } else {
        raw();
    }
}

void Terminal::leave() {
    if (open_) {
        send_capability("rmkx");
        def_prog_mode();
        endwin();
    }
}

void Terminal::enter() {
    if (open_) {
        take_terminal_modes_back();
        refresh();
    }
}

bool take_continued() {
    bool was = continued != 0;
    continued = 0;
    return was;
}

void take_terminal_modes_back() {
    reset_prog_mode();
    send_capability("smkx");
}

void Terminal::write_stdout(std::string_view text) {
    if (open_) {
        held_output_.append(text);
    } else {
        write_whole(STDOUT_FILENO, text);
    }
}

}  // namespace kova::linux_provider
