#!/usr/bin/env bash
# /L with an archive file that holds a laser-label image behind its data image: after the data
# diskette the offer, then the label-diskette prompt; both diskettes are written from the stack
# and named after the archive file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_disk "$E2E_WORK/disk-1.img" 1
make_disk "$E2E_WORK/labels.img" 7
make_label "$E2E_WORK/label-1.txt" 1
printf 'LASER LABELS\nfor diskette 1\n' >"$E2E_WORK/laser.txt"
mkdir "$E2E_WORK/set"
"$KOVATOOL" pack -o "$E2E_WORK/set/LASER._01" --description="Set with laser labels" \
    --label="$E2E_WORK/label-1.txt" --label-image="$E2E_WORK/labels.img" \
    --label-image-text="$E2E_WORK/laser.txt" "$E2E_WORK/disk-1.img" >/dev/null
make_stack "$E2E_WORK/stack" 2

e2e_start "$E2E_WORK/set" -- --drive-a="$E2E_WORK/stack" /L
to_first_prompt "  2 - 1.44 Mbyte"
e2e_keys Enter
e2e_wait_for "This KOVA archive file contains a diskette image of" 60
e2e_keys Enter
e2e_wait_for "The label on LASER LABEL DISKETTE #1 should appear as follows:"
e2e_expect_at 4 9 "LASER LABELS"
e2e_wait_for "1.44 Mbyte diskette in drive A."
e2e_keys Enter
code=$(e2e_wait_exit 60)
[ "$code" = 0 ] || e2e_fail "exit code $code, expected 0"
[ "$(e2e_row 0)" = "KOVA:  Transfer complete." ] || e2e_fail "row 0: '$(e2e_row 0)'"

expect_written "$E2E_WORK/stack/LASER._01.img" "$E2E_WORK/disk-1.img" 1
expect_written "$E2E_WORK/stack/LASER._01.label.img" "$E2E_WORK/labels.img" 7
[ "$(ls "$E2E_WORK/stack")" = $'LASER._01.img\nLASER._01.label.img' ] ||
    e2e_fail "the stack holds: $(ls "$E2E_WORK/stack")"
echo "PASSED"
