#!/usr/bin/env bash
# F5 at a diskette prompt with --printer=FILE appends exactly the label's bytes: its lines with
# CR LF, CR LF up to eight line ends, and one more. F9 on the media summary runs COMSPEC (a
# script that leaves a mark and exits): "Type EXIT to return to KOVA" while it runs, then the
# summary comes back as it was.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" PRINT 1
# The shell runs until the test has seen kova's line above it.
printf '#!/bin/sh\necho "$0 $#" >"%s/shell-mark"\nwhile [ ! -f "%s/seen" ]; do sleep 0.05; done\n' \
    "$E2E_WORK" "$E2E_WORK" >"$E2E_WORK/shell"
chmod +x "$E2E_WORK/shell"

e2e_start "$E2E_WORK/set" COMSPEC="$E2E_WORK/shell" -- \
    --drive-a="$E2E_WORK/none.img" --printer="$E2E_WORK/printer.out"
e2e_wait_for "Choose the transfer type"
e2e_keys Enter
e2e_wait_for "You will need to have"
before=$(e2e_screen)
e2e_keys F9
e2e_wait_for "Type EXIT to return to KOVA"
touch "$E2E_WORK/seen"
screen_is_before() {
    [ "$(e2e_screen)" = "$before" ]
}
e2e_until "the summary did not come back as it was" screen_is_before
[ "$(cat "$E2E_WORK/shell-mark" 2>/dev/null)" = "$E2E_WORK/shell 0" ] ||
    e2e_fail "COMSPEC did not run as a shell without arguments: $(cat "$E2E_WORK/shell-mark" 2>&1)"

e2e_keys Enter
e2e_wait_for "The label on diskette #1 should appear exactly as follows:"
e2e_keys F5
e2e_keys F5
for copy in 1 2; do
    printf 'KOVA TEST SET\r\nDiskette 1\r\nMade by the end-to-end tests\r\n'
    printf '\r\n%.0s' 1 2 3 4 5 6
done >"$E2E_WORK/expected.out"
deadline=$((SECONDS + E2E_DEFAULT_TIMEOUT))
while ! cmp -s "$E2E_WORK/printer.out" "$E2E_WORK/expected.out"; do
    [ $SECONDS -lt $deadline ] ||
        e2e_fail "printed: $(od -c "$E2E_WORK/printer.out" 2>&1 | head -20)"
    sleep 0.1
done
e2e_keys Escape
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "exit code $code, expected 1"
e2e_expect_given_back
echo "PASSED"
