#!/usr/bin/env bash
# kova in a directory without archive files: the start screen, the no-archive-files alert, Enter
# and Ctrl-C only beep, Esc gives the terminal back with the final message and exit code 1.
source "$(dirname "$0")/lib.sh"
e2e_init
mkdir "$E2E_WORK/empty"
e2e_start "$E2E_WORK/empty" --
e2e_wait_for "Press ESC to exit."

# The double frame around the whole screen.
e2e_expect_at 0 0 "╔$(printf '═%.0s' $(seq 78))╗"
for row in $(seq 1 23); do
    e2e_expect_at "$row" 0 "║"
    e2e_expect_at "$row" 79 "║"
done
e2e_expect_at 24 0 "╚$(printf '═%.0s' $(seq 78))╝"
# The title bar at row 1 in reverse (black on light grey) inside the frame in bright white on
# blue.
e2e_expect_at 1 1 "  Kovadisk v2.03$(printf '%62s' '')"
e2e_row 1 -e | grep -qE $'\e\\[30m\e\\[47m  Kovadisk v2\\.03' ||
    e2e_fail "the title bar is not black on light grey: $(e2e_row 1 -e | cat -v)"
e2e_row 0 -e | grep -qE $'\e\\[97m\e\\[44m╔' ||
    e2e_fail "the frame is not bright white on blue: $(e2e_row 0 -e | cat -v)"

# The alert's box at rows 10 to 22, columns 8 to 69, in bright white on red, and its lines.
e2e_expect_at 10 8 "╔$(printf '═%.0s' $(seq 60))╗"
for row in $(seq 11 21); do
    e2e_expect_at "$row" 8 "║"
    e2e_expect_at "$row" 69 "║"
done
e2e_expect_at 22 8 "╚$(printf '═%.0s' $(seq 60))╝"
e2e_row 10 -e | grep -qE $'\e\\[41m╔' ||
    e2e_fail "the alert is not on red: $(e2e_row 10 -e | cat -v)"
e2e_expect_at 12 13 "KOVA operates only on the archive files found in the"
e2e_expect_at 13 13 "current working directory.  No files were found."
e2e_expect_at 14 13 "Change your drive and directory to where KOVA archive"
e2e_expect_at 15 13 "files reside and try again."
e2e_expect_at 18 13 "Press ESC to exit."
e2e_expect_at 20 13 "Esc=Cancel"
e2e_expect_at 11 9 "$(printf '%60s' '')"
e2e_expect_at 16 9 "$(printf '%60s' '')"
e2e_expect_at 23 1 "$(printf '%78s' '')"
before=$(e2e_screen)
e2e_record_output
beeped() {
    [ "$(e2e_bells)" -ge "$1" ]
}

# Enter only beeps: the screen stays and kova keeps waiting.
e2e_keys Enter
e2e_until "Enter did not beep" beeped 1
[ ! -f "$E2E_WORK/exit_code" ] || e2e_fail "Enter ended kova"
[ "$(e2e_screen)" = "$before" ] || e2e_fail "Enter changed the screen"

# Ctrl-C is the break key, not the end of the program: the alert beeps and waits for Esc all
# the same.
e2e_keys C-c
e2e_until "Ctrl-C did not beep" beeped 2
[ ! -f "$E2E_WORK/exit_code" ] || e2e_fail "Ctrl-C ended kova"
[ "$(e2e_screen)" = "$before" ] || e2e_fail "Ctrl-C changed the screen"

e2e_keys Escape
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "exit code $code, expected 1"
e2e_expect_given_back
[ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "row 0: '$(e2e_row 0)'"
[ -z "$(e2e_screen | sed -n '2,20p' | tr -d ' \n')" ] || e2e_fail "more than the final message"
echo "PASSED"
