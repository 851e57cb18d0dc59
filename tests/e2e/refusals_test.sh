#!/usr/bin/env bash
# What kova refuses before it takes anything over: a terminal smaller than 80 x 25, a terminal type
# that curses does not know or that cannot move the cursor, standard input or output that is not
# a terminal, unknown options and bad values; --help, and --version, the same for kova, kovatool
# and the build.
source "$(dirname "$0")/lib.sh"
e2e_init
mkdir "$E2E_WORK/empty"

for size in 79x25 80x24 60x20; do
    rm -f "$E2E_WORK/exit_code"
    e2e_start "$E2E_WORK/empty" "$size" --
    code=$(e2e_wait_exit)
    [ "$code" = 1 ] || e2e_fail "$size: exit code $code, expected 1"
    e2e_expect_given_back
    e2e_screen | tr -d '\n' | grep -qF "kova needs a terminal of at least 80 columns and 25 rows" ||
        e2e_fail "$size: no clear message"
    tmux -L "$E2E_SOCKET" kill-session -t kova
done

rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/empty" TERM=no-such-terminal --
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "unknown TERM: exit code"
e2e_expect_given_back
[ "$(e2e_row 0)" = "kova cannot use the terminal type 'no-such-terminal'." ] ||
    e2e_fail "unknown TERM: '$(e2e_row 0)'"
tmux -L "$E2E_SOCKET" kill-session -t kova

# TERM unset (env -u in the pane, since tmux gives every pane a TERM of its own), and no file
# descriptor left to read the terminal's description with (prlimit run by env in the pane; a
# loop device where the machine allows one).
rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/empty" -u TERM --
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "TERM unset: exit code"
e2e_expect_given_back
[ "$(e2e_row 0)" = "kova cannot tell the terminal's type: TERM is not set." ] ||
    e2e_fail "TERM unset: '$(e2e_row 0)'"
tmux -L "$E2E_SOCKET" kill-session -t kova
# A drive keeps its device open, which takes the last descriptor the limit leaves.
truncate -s 1474560 "$E2E_WORK/medium.img"
if grep -q libasan <<<"$(ldd "$KOVA")"; then
    fd_limit="skipped: the sanitizers need descriptors of their own"
elif device=$(losetup -f --show "$E2E_WORK/medium.img" 2>/dev/null); then
    trap 'losetup -d "$device"; e2e_cleanup' EXIT
    # In a terminal of script(1): dash, which the panes start kova with, needs descriptors
    # above 10 for its redirections. Descriptors that the test was given are closed first.
    message=$(cd "$E2E_WORK/empty" && script -qec "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-
        stty rows 30 cols 90; TERM=xterm prlimit --nofile=4 \
        $KOVA --drive-a=$device --printer=$E2E_WORK/labels.txt" /dev/null </dev/null |
        tr '\r' '\n' | grep -a "^kova\|kova cannot" | sed 's/.*kova cannot/kova cannot/') || true
    [ "$message" = "kova cannot read the terminal's description: Too many open files." ] ||
        e2e_fail "no file descriptor: '$message'"
    fd_limit="passed"
else
    fd_limit="skipped: no loop device"
fi

rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/empty" TERM=dumb --
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "TERM=dumb: exit code"
e2e_expect_given_back
[ "$(e2e_row 0)" = "kova cannot use the terminal type 'dumb': it cannot move the cursor." ] ||
    e2e_fail "TERM=dumb: '$(e2e_row 0)'"
tmux -L "$E2E_SOCKET" kill-session -t kova

set +e
message=$("$KOVA" </dev/null 2>&1)
code=$?
set -e
[ "$code" = 1 ] || e2e_fail "not a terminal: exit code $code"
[ "$message" = "kova needs a terminal: standard input and output must both be a terminal." ] ||
    e2e_fail "not a terminal: '$message'"

expect_refused() {
    local expected=$1
    shift
    set +e
    local message
    message=$("$KOVA" "$@" </dev/null 2>&1 >/dev/null)
    local code=$?
    set -e
    [ "$code" = 1 ] || e2e_fail "$*: exit code $code"
    [ "$(echo "$message" | head -1)" = "kova: $expected" ] || e2e_fail "$*: '$message'"
}
expect_refused "unknown option '--colour'" --colour
expect_refused "bad drive type '3M' for --type-a (none, 360K, 1.2M, 720K, 1.44M, or a number 0 to 15)" /L --type-a=3M
expect_refused "bad delay 'x' for --drive-delay (milliseconds, 0 to 10000)" --drive-delay=x
expect_refused "bad delay 'x' for --drive-delay (milliseconds, 0 to 10000)" --drive-delay x
expect_refused "--drive-a needs a value: --drive-a=VALUE or --drive-a VALUE" /L --drive-a
expect_refused "--help takes no value" --help=x
# What is echoed from the command line cannot act on the terminal.
expect_refused "unknown option '--x\\x1B[31m'" $'--x\e[31m'

grep -qF -- "--drive-a=PATH" <<<"$("$KOVA" --help </dev/null)" || e2e_fail "--help"
version=$(sed -n 's/^project(kova VERSION \([0-9.]*\) .*/\1/p' "$KOVA_SOURCE_DIR/CMakeLists.txt")
[ -n "$version" ] || e2e_fail "no version in CMakeLists.txt's project()"
[ "$("$KOVA" --version </dev/null)" = "kova $version" ] || e2e_fail "kova --version"
[ "$("$KOVA_BIN_DIR/kovatool" --version </dev/null)" = "kovatool $version" ] ||
    e2e_fail "kovatool --version"
echo "PASSED (the descriptor limit $fd_limit)"
