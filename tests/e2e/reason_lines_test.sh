#!/usr/bin/env bash
# The endings that no screen explains, each followed on standard error by one line naming the
# reason after "KOVA:  Transfer incomplete.": Enter with an empty drive, /D:C, a /F: name that
# finds no file, a file that is no archive, a set whose diskettes no drive type takes (with the
# option that gives one), SIGTERM.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" WHY 1
echo "not an archive" >"$E2E_WORK/set/NOTES.TXT"
# A 360 Kbyte diskette of its own, which the 1.44 Mbyte drives cannot take.
mkdir "$E2E_WORK/small"
"$KOVATOOL" mkblank --format=360K "$E2E_WORK/small.img" >/dev/null
"$KOVATOOL" pack -o "$E2E_WORK/small/SMALL._01" "$E2E_WORK/small.img" >/dev/null
make_stack "$E2E_WORK/stack" 1

# Runs kova in DIR with ARGS, and waits until the screen shows TEXT (or nothing).
run_in() {
    local dir=$1
    shift
    rm -f "$E2E_WORK/exit_code"
    tmux -L "$E2E_SOCKET" kill-session -t kova 2>/dev/null || true
    e2e_start "$dir" -- "$@"
}
# Expects the run to end with exit code 1, the final message and REASON on the next line.
expect_reason() {
    local reason=$1 code
    code=$(e2e_wait_exit)
    [ "$code" = 1 ] || e2e_fail "'$reason': exit code $code, expected 1"
    e2e_expect_given_back
    [ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "row 0: '$(e2e_row 0)'"
    local shown
    shown=$(e2e_screen -J | sed -n 2p)
    [ "$shown" = "kova: $reason" ] || e2e_fail "expected 'kova: $reason', found '$shown'"
    [ -z "$(e2e_screen -J | sed -n '3,$p' | tr -d ' \n')" ] || e2e_fail "more than one line: $(e2e_screen)"
}

run_in "$E2E_WORK/set" --drive-a="$E2E_WORK/missing.img"
to_first_prompt
e2e_keys Enter
expect_reason "drive A: is empty: there is no file $E2E_WORK/missing.img"

run_in "$E2E_WORK/set" /L /D:C
expect_reason "/D:C names no drive kova writes to: only /D:A and /D:B"

run_in "$E2E_WORK/set" /F:NOSUCH._01
e2e_wait_for "Press ESC to exit."
e2e_keys Escape
expect_reason "there is no file NOSUCH._01"

run_in "$E2E_WORK/set" /F:notes.txt
expect_reason "notes.txt is not a KOVA archive file"

run_in "$E2E_WORK/small" --drive-a="$E2E_WORK/stack" --drive-b="$E2E_WORK/empty.img"
e2e_wait_for "Choose the transfer type"
e2e_keys Enter
e2e_wait_for "You will need to have"
e2e_keys Enter
e2e_wait_for "You cannot download this diskette image because there"
e2e_keys Escape
expect_reason "no drive takes 360 Kbyte diskettes (drive A: is a 1.44M drive, drive B: is a 1.44M drive); --type-b=360K makes drive B: one"

run_in "$E2E_WORK/set" --drive-a="$E2E_WORK/stack"
e2e_wait_for "Choose the transfer type"
kill -s TERM "$(cat "$E2E_WORK/pid")"
expect_reason "SIGTERM ended the run"
echo "PASSED"
