#!/usr/bin/env bash
# A FIFO named like the second member of a set of three: counting the set does not wait for it,
# the run goes on past it (the member cannot be opened) and Ctrl-C at the next prompt ends the
# run with the terminal given back. /F: naming the FIFO finds no archive file, and the reason
# line says why.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" PIPE 3
rm "$E2E_WORK/set/PIPE._02"
mkfifo "$E2E_WORK/set/PIPE._02"
make_stack "$E2E_WORK/stack" 3

e2e_start "$E2E_WORK/set" -- --drive-a="$E2E_WORK/stack"
to_first_prompt "  2 - 1.44 Mbyte"
e2e_keys Enter
e2e_wait_for "An error occurred while trying to open/create the" 60
e2e_keys Escape
e2e_wait_for "The label on diskette #3 should appear exactly as follows:"
e2e_keys C-c
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "exit code $code, expected 1"
e2e_expect_given_back
[ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "row 0: '$(e2e_row 0)'"
expect_written "$E2E_WORK/stack/PIPE._01.img" "$E2E_WORK/disk-1.img" 1
tmux -L "$E2E_SOCKET" kill-session -t kova

rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/set" -- --drive-a="$E2E_WORK/stack" /F:pipe._02
e2e_wait_for "Press ESC to exit."
e2e_keys Escape
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "/F: exit code"
e2e_expect_given_back
[ "$(e2e_row 1)" = "kova: PIPE._02 is not a regular file" ] || e2e_fail "/F: row 1: '$(e2e_row 1)'"
echo "PASSED"
