#!/usr/bin/env bash
# An image file without write permission is a write-protected diskette: the transfer's first
# track fails with the drive access error dialog, in bright white on red; Esc ends the run with
# exit code 1 and a line that names the write protection, and the image is unchanged.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" SOLO 1
"$KOVATOOL" mkblank --format=1.44M "$E2E_WORK/target.img" >/dev/null
cp "$E2E_WORK/target.img" "$E2E_WORK/blank.img"
chmod a-w "$E2E_WORK/target.img"

e2e_start "$E2E_WORK/set" -- --drive-a="$E2E_WORK/target.img"
to_first_prompt
e2e_keys Enter
e2e_wait_for "An error occurred while trying to access the target"
e2e_wait_for "is in the drive and that the drive door is closed."
e2e_row 11 -e | grep -qE $'\e\\[41m║ +An error occurred' ||
    e2e_fail "the dialog is not bright white on red: $(e2e_row 11 -e | cat -v)"
e2e_keys Escape
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "exit code $code, expected 1"
e2e_expect_given_back
[ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "row 0: '$(e2e_row 0)'"
[ "$(e2e_row 1)" = "kova: drive A: the diskette is write-protected" ] ||
    e2e_fail "row 1: '$(e2e_row 1)'"
cmp -s "$E2E_WORK/target.img" "$E2E_WORK/blank.img" || e2e_fail "the protected image was changed"
echo "PASSED"
