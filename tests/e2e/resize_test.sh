#!/usr/bin/env bash
# A terminal that shrinks below 80 x 25 during the run: kova says so until it is large enough
# again, then draws the whole screen again.
source "$(dirname "$0")/lib.sh"
e2e_init
mkdir "$E2E_WORK/empty"
e2e_start "$E2E_WORK/empty" --
e2e_wait_for "Press ESC to exit."
before=$(e2e_screen)

tmux -L "$E2E_SOCKET" resize-window -t kova -x 70 -y 20
e2e_wait_for "KOVA needs a terminal of 80 x 25."
e2e_wait_for "This one is 70 x 20: please make it larger."
tmux -L "$E2E_SOCKET" resize-window -t kova -x 80 -y 25
e2e_wait_for "Press ESC to exit."
[ "$(e2e_screen)" = "$before" ] || e2e_fail "the screen was not drawn again as it was"

e2e_keys Escape
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "exit code"
[ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "row 0: '$(e2e_row 0)'"
echo "PASSED"
