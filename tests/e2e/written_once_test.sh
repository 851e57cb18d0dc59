#!/usr/bin/env bash
# A loop device, or one image file, as the only drive for a set of 3 with Enter at every prompt:
# diskette 1 is written and verified, and at the prompts after it the same medium is never
# written again; kova says the diskette was written already, Esc ends the run incomplete with a
# reason line, and the medium still holds diskette 1. A loop device turned read-only in the
# middle of a transfer cannot be made unusable, and the reason line says so. Skipped where loop
# devices are not allowed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" ONCE 3
"$KOVATOOL" mkblank --format=1.44M "$E2E_WORK/medium.img" >/dev/null
cp "$E2E_WORK/medium.img" "$E2E_WORK/blank.img"
attach_loop_device "$E2E_WORK/medium.img"
device=$LOOP_DEVICE

# The run's reason line: the row after the final message.
reason() {
    e2e_screen -J | sed -n 2p
}

for drive in "$device" "$E2E_WORK/file.img"; do
    if [ "$drive" = "$device" ]; then
        dd if="$E2E_WORK/blank.img" of="$device" bs=18432 status=none conv=fsync
    else
        cp "$E2E_WORK/blank.img" "$drive"
    fi
    rm -f "$E2E_WORK/exit_code"
    e2e_start "$E2E_WORK/set" -- --drive-a="$drive"
    to_first_prompt
    e2e_keys Enter
    e2e_wait_for "The label on diskette #2 should appear exactly as follows:" 60
    e2e_keys Enter
    e2e_wait_for "The diskette in the target drive was already"
    e2e_expect_at 12 13 "written in this run.  Replace it with the next"
    e2e_expect_at 13 13 "diskette and press ENTER, or press ESC to cancel."
    # Enter reads the drive again: the same diskette, the same answer.
    e2e_keys Enter
    e2e_wait_for "The diskette in the target drive was already"
    e2e_keys Escape
    code=$(e2e_wait_exit)
    [ "$code" = 1 ] || e2e_fail "$drive: exit code $code, expected 1"
    [ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "$drive: row 0: '$(e2e_row 0)'"
    [ "$(reason)" = "kova: the diskette in drive A: ($drive) was written earlier in this run and was not written again" ] ||
        e2e_fail "$drive: reason line '$(reason)'"
    cmp -s "$drive" "$E2E_WORK/disk-1.img" || e2e_fail "$drive does not hold diskette 1"
    tmux -L "$E2E_SOCKET" kill-session -t kova
done
expect_written "$E2E_WORK/file.img" "$E2E_WORK/disk-1.img" 1

# The device turns read-only while cylinder 2 or a later one is written: the transfer fails, and
# so do the writes that were to make the diskette unusable.
dd if="$E2E_WORK/blank.img" of="$device" bs=18432 status=none conv=fsync
rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/set" -- --drive-a="$device" --drive-delay=100
to_first_prompt
e2e_keys Enter
e2e_until "no progress line of cylinder 2 or later" progress_from_cylinder 2
blockdev --setro "$device"
e2e_wait_for "An error occurred while trying to access the target"
e2e_keys Escape
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "read-only: exit code $code, expected 1"
expected="kova: diskette #1 of ONCE._01 in drive A: ($device) could not be made unusable and may still look like a good copy: writing to it failed (Operation not permitted)"
[ "$(reason)" = "$expected" ] || e2e_fail "read-only: reason line '$(reason)'"
blockdev --setrw "$device"
echo "PASSED"
