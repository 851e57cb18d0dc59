#!/usr/bin/env bash
# Signals from outside act at once, with no key pressed: SIGINT at the set overview ends the run
# as Ctrl-C does ("Transfer incomplete.", exit code 1), and in a dialog it beeps as Ctrl-C does
# there. After a stop and SIGCONT, with the terminal used by someone else meanwhile (its keypad
# taken out of application mode and its screen cleared, as the shell does between Ctrl-Z and
# fg), the keypad is back in application mode and the screen is drawn again. (The test stops kova
# with SIGSTOP: its process group, started by a shell without job control, is orphaned, and the
# kernel drops a SIGTSTP sent to such a group.)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" SIGNALS 1
mkdir "$E2E_WORK/stack"
mkfs.fat -C "$E2E_WORK/stack/a.img" 720 >/dev/null

keypad_flags() {
    tmux -L "$E2E_SOCKET" display-message -p -t kova '#{keypad_flag} #{keypad_cursor_flag}'
}
keypad_is() {
    [ "$(keypad_flags)" = "$1" ]
}
stopped() {
    ps -o stat= -p "$(cat "$E2E_WORK/pid")" | grep -q T
}
on_screen() {
    e2e_screen | grep -qF -- "$1"
}
bells_are() {
    [ "$(e2e_bells)" = "$1" ]
}

e2e_start "$E2E_WORK/set" -- --drive-a="$E2E_WORK/stack" --type-a=1.44M
e2e_wait_for "Choose the transfer type"
kill -INT "$(cat "$E2E_WORK/pid")"
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "SIGINT at the overview: exit code $code, expected 1"
[ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "SIGINT: row 0 '$(e2e_row 0)'"
e2e_expect_given_back
tmux -L "$E2E_SOCKET" kill-session -t kova

# In the wrong-diskette dialog SIGINT beeps, as Ctrl-C does there, and Esc still answers.
rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/set" -- --drive-a="$E2E_WORK/stack" --type-a=1.44M
to_first_prompt
e2e_keys Enter
e2e_wait_for "An incorrect diskette type is in the target drive."
e2e_record_output
kill -INT "$(cat "$E2E_WORK/pid")"
e2e_until "SIGINT in a dialog did not beep" bells_are 1
[ ! -f "$E2E_WORK/exit_code" ] || e2e_fail "SIGINT in a dialog ended the run"
e2e_keys Escape
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "Esc after SIGINT: exit code $code, expected 1"
tmux -L "$E2E_SOCKET" kill-session -t kova

rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/set" TERM=xterm-256color -- --drive-a="$E2E_WORK/stack" --type-a=1.44M
e2e_wait_for "Choose the transfer type"
keypad_is "1 1" || e2e_fail "the keypad is not in application mode: $(keypad_flags)"
kill -STOP "$(cat "$E2E_WORK/pid")"
e2e_until "SIGSTOP did not stop kova" stopped
# What a shell does with the terminal meanwhile: the keypad back to normal, the screen cleared.
tty=$(tmux -L "$E2E_SOCKET" display-message -p -t kova '#{pane_tty}')
printf '\e[?1l\e>\e[H\e[2J' >"$tty"
e2e_until "the keypad did not leave application mode" keypad_is "0 0"
e2e_until "the screen was not cleared" eval '! on_screen "Choose the transfer type"'
kill -CONT "$(cat "$E2E_WORK/pid")"
e2e_until "the keypad is not in application mode after SIGCONT: $(keypad_flags)" keypad_is "1 1"
e2e_until "the screen was not drawn again after SIGCONT" on_screen "Choose the transfer type"
e2e_keys Escape
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "Esc after SIGCONT: exit code $code, expected 1"
e2e_expect_given_back
echo "PASSED"
