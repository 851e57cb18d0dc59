#!/usr/bin/env bash
# A terminal of 8 colours shows bright white as bold white. With NO_COLOR set the terminal is a monochrome screen: the frame in the terminal's own colours,
# the title bar and the alert in reverse; and a locale that is not UTF-8 draws the frames with
# the terminal's line drawing.
source "$(dirname "$0")/lib.sh"
e2e_init
mkdir "$E2E_WORK/empty"
e2e_start "$E2E_WORK/empty" TERM=screen --
e2e_wait_for "Press ESC to exit."
e2e_row 0 -e | grep -qE $'\e\\[1m\e\\[37m\e\\[44m╔' ||
    e2e_fail "the frame is not bold white on blue: $(e2e_row 0 -e | cat -v)"
e2e_row 12 -e | grep -qE $'\e\\[41m║' || e2e_fail "the alert is not on red: $(e2e_row 12 -e | cat -v)"
e2e_keys Escape
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "exit code"
tmux -L "$E2E_SOCKET" kill-session -t kova

rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/empty" NO_COLOR=1 --
e2e_wait_for "Press ESC to exit."
e2e_expect_at 0 0 "╔══"
e2e_row 1 -e | grep -qE $'\e\\[7m  Kovadisk v2\\.03' ||
    e2e_fail "the title bar is not in reverse: $(e2e_row 1 -e | cat -v)"
e2e_screen -e | grep -qE $'\e\\[([0-9;]*;)?[34][0-7]m' && e2e_fail "colours on a monochrome screen"
e2e_expect_at 18 13 "Press ESC to exit."
e2e_row 0 -e | grep -qE $'\e\\[7m' && e2e_fail "the frame is in reverse"
e2e_row 18 -e | grep -qE $'\e\\[7m║ {4}Press ESC to exit\\.' || e2e_fail "the alert is not in reverse"
e2e_keys Escape
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "exit code"
tmux -L "$E2E_SOCKET" kill-session -t kova

rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/empty" LANG=C LC_ALL=C --
e2e_wait_for "Press ESC to exit."
# The frames in the terminal's line drawing: shifted out to the DEC graphics set, where l is the
# top left corner and q the horizontal line; tmux gives back the letters with the shift.
e2e_expect_at 0 0 "lqqq"
e2e_expect_at 0 79 "k"
e2e_expect_at 10 8 "lqqq"
e2e_row 0 -e | grep -qF $'\x0elqqq' || e2e_fail "the frame is not line drawing: $(e2e_row 0 -e | cat -v)"
e2e_expect_at 13 13 "current working directory.  No files were found."
e2e_keys Escape
[ "$(e2e_wait_exit)" = 1 ] || e2e_fail "exit code"
[ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "row 0: '$(e2e_row 0)'"
echo "PASSED"
