#!/usr/bin/env bash
# An archive whose stored checksum does not match its image: after the transfer the checksum
# dialog, and the written image is invalidated (mdir lists no files, fsck.fat finds an empty
# file system). Enter counts the diskette as done, and the run ends incomplete.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" BAD 1
# The stored checksum is the 32-bit number at offset 8 of the header: change its lowest byte.
byte=$(od -An -tu1 -j8 -N1 "$E2E_WORK/set/BAD._01" | tr -d ' ')
printf "$(printf '\\%03o' $(((byte + 1) % 256)))" |
    dd of="$E2E_WORK/set/BAD._01" bs=1 seek=8 conv=notrunc status=none
make_stack "$E2E_WORK/stack" 1

e2e_start "$E2E_WORK/set" -- --drive-a="$E2E_WORK/stack"
to_first_prompt
e2e_keys Enter
e2e_wait_for "A checksum error has occurred.  The diskette just" 60
e2e_wait_for "built is invalid (does not compare with the MASTER)."
e2e_keys Enter
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "exit code $code after Enter, expected 1 (incomplete)"

expect_no_files "$E2E_WORK/stack/blank-001.img"
echo "PASSED"
