#!/usr/bin/env bash
# The DOS options reach the program untouched: /D:C ends the run at once with the final message
# and exit code 1; /d:a alone is single-file mode with no name, so the no-archive-files alert.
source "$(dirname "$0")/lib.sh"
e2e_init
mkdir "$E2E_WORK/empty"

e2e_start "$E2E_WORK/empty" -- /D:C /L
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "/D:C: exit code $code, expected 1"
e2e_expect_given_back
[ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "/D:C: row 0: '$(e2e_row 0)'"
tmux -L "$E2E_SOCKET" kill-session -t kova

rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/empty" -- /d:a
e2e_wait_for "Press ESC to exit."
e2e_expect_at 13 13 "current working directory.  No files were found."
e2e_keys Escape
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "/d:a: exit code"
echo "PASSED"
