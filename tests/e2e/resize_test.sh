#!/usr/bin/env bash
# A terminal that shrinks below 80 x 25 during the run: kova says so until it is large enough
# again, then draws the whole screen again. Keys typed meanwhile are thrown away, so that nothing
# is answered on a screen the user cannot see; Ctrl-C still breaks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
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
tmux -L "$E2E_SOCKET" kill-session -t kova

sets_init
make_set "$E2E_WORK" SMALL 1
rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/set" --
e2e_wait_for "Choose the transfer type"
before=$(e2e_screen)
tmux -L "$E2E_SOCKET" resize-window -t kova -x 70 -y 20
e2e_wait_for "please make it larger"
# Down, then keypad Enter and Enter, as the terminal sends them, read while it is too small.
e2e_send_taken 1b 4f 42 1b 4f 4d 0d
tmux -L "$E2E_SOCKET" resize-window -t kova -x 80 -y 25
screen_is_before() {
    [ "$(e2e_screen)" = "$before" ]
}
e2e_until "keys typed while the terminal was too small acted" screen_is_before
e2e_row 14 -e | grep -qE $'\e\\[30m\e\\[47m All diskettes' ||
    e2e_fail "Down typed while the terminal was too small moved the choice"
tmux -L "$E2E_SOCKET" resize-window -t kova -x 70 -y 20
e2e_wait_for "please make it larger"
e2e_keys C-c
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "Ctrl-C while too small: exit code"
echo "PASSED"
