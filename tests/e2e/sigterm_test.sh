#!/usr/bin/env bash
# SIGTERM while kova waits at the no-archive-files alert: the run unwinds through Esc, the
# terminal is given back with the final message, and the exit code is 1. SIGHUP does the same. A
# fatal signal (SIGQUIT) ends kova at once, but gives the terminal back first.
source "$(dirname "$0")/lib.sh"
e2e_init
mkdir "$E2E_WORK/empty"
for signal in TERM HUP; do
    rm -f "$E2E_WORK/exit_code"
    e2e_start "$E2E_WORK/empty" --
    e2e_wait_for "Press ESC to exit."
    kill -s "$signal" "$(cat "$E2E_WORK/pid")"
    code=$(e2e_wait_exit)
    [ "$code" = 1 ] || e2e_fail "SIG$signal: exit code $code, expected 1"
    e2e_expect_given_back
    [ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "SIG$signal: row 0: '$(e2e_row 0)'"
    tmux -L "$E2E_SOCKET" kill-session -t kova
done

rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/empty" --
e2e_wait_for "Press ESC to exit."
kill -s QUIT "$(cat "$E2E_WORK/pid")"
code=$(e2e_wait_exit)
[ "$code" = $((128 + 3)) ] || e2e_fail "SIGQUIT: exit code $code, expected 131"
e2e_expect_given_back
echo "PASSED"
