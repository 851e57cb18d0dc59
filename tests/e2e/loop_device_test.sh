#!/usr/bin/env bash
# A loop device as drive A: is a real block device: the set is written and verified through the
# block-device drive (direct I/O, caches flushed before the read-back), and the device's medium
# holds the image byte for byte. Skipped where loop devices are not allowed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" LOOP 1
"$KOVATOOL" mkblank --format=1.44M "$E2E_WORK/medium.img" >/dev/null
attach_loop_device "$E2E_WORK/medium.img"
device=$LOOP_DEVICE

e2e_start "$E2E_WORK/set" -- --drive-a="$device"
e2e_wait_for "Choose the transfer type"
e2e_keys Enter
e2e_wait_for "You will need to have"
e2e_keys Enter
e2e_wait_for "1.44 Mbyte diskette in drive [A]."
e2e_keys Enter
code=$(e2e_wait_exit 60)
[ "$code" = 0 ] || e2e_fail "exit code $code, expected 0"
[ "$(e2e_row 0)" = "KOVA:  Transfer complete." ] || e2e_fail "row 0: '$(e2e_row 0)'"
cmp -s "$device" "$E2E_WORK/disk-1.img" || e2e_fail "the device does not hold the image"
losetup -d "$device"
trap e2e_cleanup EXIT
expect_written "$E2E_WORK/medium.img" "$E2E_WORK/disk-1.img" 1
echo "PASSED"
