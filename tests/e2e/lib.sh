# Shared by the end-to-end tests: the real kova in a tmux terminal of 80 x 25, driven with
# send-keys and read back with capture-pane. Source it, then call e2e_init.
#
#   e2e_init                      fresh work directory ($E2E_WORK) and tmux socket; cleaned on exit
#   e2e_start DIR [SIZE] [ENV=VALUE]... -- ARGS...
#                                 runs kova ARGS in DIR in a new terminal (SIZE like 80x25);
#                                 $E2E_WORK/pid, stty_before, stty_after and exit_code appear
#   e2e_keys KEY...               tmux send-keys (Enter, Escape, C-c, F5, Up, a, ...)
#   e2e_screen [-e]               the screen's 25 rows as text (-e with the colour sequences)
#   e2e_row N [-e]                row N (0-based)
#   e2e_wait_for TEXT [SECONDS]   waits until TEXT is on the screen
#   e2e_wait_exit [SECONDS]       waits until kova has ended; prints its exit code
#   e2e_until WHAT COMMAND...     runs COMMAND until it succeeds; fails with WHAT after the
#                                 default timeout
#   e2e_record_output             from now on, what kova writes to the terminal is kept in
#                                 $E2E_WORK/output
#   e2e_bells                     the beeps in it so far
#   e2e_send_taken HEX...         sends the bytes HEX... to kova's terminal (send-keys -H) and
#                                 waits until kova has read them all
#   e2e_expect_at ROW COL TEXT    TEXT stands at row ROW from column COL (0-based, characters)
#   e2e_expect_given_back         the terminal's mode, normal screen and cursor as before kova
#   e2e_fail MESSAGE, e2e_skip MESSAGE
set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset TMUX

E2E_DEFAULT_TIMEOUT=${E2E_DEFAULT_TIMEOUT:-20}

e2e_skip() {
    echo "SKIPPED: $*"
    exit 77
}

e2e_fail() {
    echo "FAILED: $*" >&2
    if [ -n "${E2E_SOCKET:-}" ] && tmux -L "$E2E_SOCKET" has-session 2>/dev/null; then
        echo "--- the screen:" >&2
        tmux -L "$E2E_SOCKET" capture-pane -p -t kova >&2 || true
        echo "---" >&2
    fi
    exit 1
}

e2e_cleanup() {
    if [ -n "${E2E_SOCKET:-}" ]; then
        tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
    fi
    if [ -n "${E2E_WORK:-}" ]; then
        rm -rf "$E2E_WORK"
    fi
}

e2e_init() {
    command -v tmux >/dev/null || e2e_skip "tmux is not installed"
    KOVA=${KOVA_BIN_DIR:?KOVA_BIN_DIR names the directory of the built binaries}/kova
    [ -x "$KOVA" ] || e2e_fail "no kova binary at $KOVA"
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kova-e2e.XXXXXX")
    E2E_SOCKET="kova-e2e-$$-$RANDOM"
    trap e2e_cleanup EXIT
    # A terminal of 256 colours unless a test says otherwise (TERM=... to e2e_start).
    printf 'set -g status off\nset -g history-limit 100\nset -g default-terminal tmux-256color\n' \
        >"$E2E_WORK/tmux.conf"
}

e2e_start() {
    local dir=$1 size=80x25
    shift
    if [[ ${1:-} =~ ^[0-9]+x[0-9]+$ ]]; then
        size=$1
        shift
    fi
    # Set in kova's own environment: tmux would put its own TERM over one given to the pane.
    local environment=""
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        environment+=" $(printf '%q' "$1")"
        shift
    done
    [ "${1:-}" = "--" ] && shift
    # The inner shell records its pid and execs kova, so that a signal sent to the pid reaches
    # kova; the outer one records the terminal's mode around it and the exit code, then keeps
    # the pane open, silently, with what kova left on it.
    local args=""
    local arg
    for arg in "$@"; do
        args+=" $(printf '%q' "$arg")"
    done
    local w=$E2E_WORK
    local command="cd $(printf '%q' "$dir") && stty -g >$w/stty_before && \
env$environment sh -c 'echo \$\$ >$w/pid; exec \"\$0\" \"\$@\"' $(printf '%q' "$KOVA")$args; \
echo \$? >$w/exit_code.tmp; stty -g >$w/stty_after; mv $w/exit_code.tmp $w/exit_code; exec sleep 100000"
    tmux -L "$E2E_SOCKET" -f "$E2E_WORK/tmux.conf" new-session -d -s kova \
        -x "${size%x*}" -y "${size#*x}" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
        "bash -c $(printf '%q' "$command")"
}

e2e_keys() {
    tmux -L "$E2E_SOCKET" send-keys -t kova "$@"
}

e2e_screen() {
    tmux -L "$E2E_SOCKET" capture-pane -p -t kova "$@"
}

e2e_row() {
    local row=$1
    shift
    e2e_screen "$@" | sed -n "$((row + 1))p"
}

e2e_wait_for() {
    local text=$1 timeout=${2:-$E2E_DEFAULT_TIMEOUT}
    local deadline=$((SECONDS + timeout))
    while ! e2e_screen | grep -qF -- "$text"; do
        [ $SECONDS -lt $deadline ] || e2e_fail "'$text' did not appear within ${timeout}s"
        sleep 0.1
    done
}

e2e_until() {
    local what=$1 deadline=$((SECONDS + E2E_DEFAULT_TIMEOUT))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || e2e_fail "$what (waited ${E2E_DEFAULT_TIMEOUT}s)"
        sleep 0.05
    done
}

# The file exists before anything reads it; tmux has the pipe in place when pipe-pane returns,
# so nothing written after that is missed, though it may reach the file a little later.
e2e_record_output() {
    : >"$E2E_WORK/output"
    tmux -L "$E2E_SOCKET" pipe-pane -t kova "cat >>$(printf '%q' "$E2E_WORK/output")"
}

e2e_bells() {
    tr -cd '\a' <"$E2E_WORK/output" | wc -c
}

# The bytes waiting in the input of kova's terminal (FIONREAD on the pane's tty, opened without
# becoming its controlling terminal).
e2e_input_waiting() {
    local tty
    tty=$(tmux -L "$E2E_SOCKET" display-message -p -t kova '#{pane_tty}')
    perl -MFcntl -e 'sysopen(my $tty, $ARGV[0], O_RDONLY | O_NOCTTY | O_NONBLOCK) or die "$!\n";
        my $count = pack("L", 0); ioctl($tty, 0x541B, $count) or die "$!\n";
        print unpack("L", $count), "\n"' "$tty"
}

e2e_input_waiting_is() {
    [ "$(e2e_input_waiting)" = "$1" ]
}

# kova is stopped while the bytes travel through tmux, so that their arrival in its terminal
# can be seen before it reads them.
e2e_send_taken() {
    local pid
    pid=$(cat "$E2E_WORK/pid")
    kill -STOP "$pid"
    tmux -L "$E2E_SOCKET" send-keys -t kova -H "$@"
    e2e_until "the $# bytes sent did not arrive" e2e_input_waiting_is $#
    kill -CONT "$pid"
    e2e_until "kova did not read the bytes sent" e2e_input_waiting_is 0
}

e2e_wait_exit() {
    local timeout=${1:-$E2E_DEFAULT_TIMEOUT}
    local deadline=$((SECONDS + timeout))
    while [ ! -f "$E2E_WORK/exit_code" ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "kova did not end within ${timeout}s"
        sleep 0.1
    done
    cat "$E2E_WORK/exit_code"
}

e2e_expect_at() {
    local row=$1 column=$2 text=$3
    local line
    line=$(e2e_row "$row")
    local found=${line:$column:${#text}}
    [ "$found" = "$text" ] ||
        e2e_fail "row $row, column $column: expected '$text', found '$found' in '$line'"
}

e2e_expect_given_back() {
    [ -f "$E2E_WORK/stty_after" ] || e2e_fail "the terminal's mode after kova was not recorded"
    cmp -s "$E2E_WORK/stty_before" "$E2E_WORK/stty_after" ||
        e2e_fail "terminal mode not given back: $(cat "$E2E_WORK/stty_before") became $(cat "$E2E_WORK/stty_after")"
    local state
    state=$(tmux -L "$E2E_SOCKET" display-message -p -t kova '#{alternate_on} #{cursor_flag}')
    [ "$state" = "0 1" ] ||
        e2e_fail "terminal not given back (alternate screen, cursor visible): $state"
}
