#!/usr/bin/env bash
# Ctrl-C during a transfer: the transfer stops before the next cylinder, the diskette is
# invalidated, "KOVA:  Transfer incomplete.", exit code 1 and the terminal given back. SIGTERM
# at a diskette prompt takes the same way out.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
# One diskette full of random data, so that every cylinder written differs from the blank.
"$KOVATOOL" mkblank --format=1.44M "$E2E_WORK/disk-1.img" >/dev/null
head -c 1400000 /dev/urandom >"$E2E_WORK/FULL.BIN"
mcopy -i "$E2E_WORK/disk-1.img" "$E2E_WORK/FULL.BIN" ::
make_label "$E2E_WORK/label-1.txt" 1
mkdir "$E2E_WORK/set"
"$KOVATOOL" pack --set=STOP --directory="$E2E_WORK/set" --description="End-to-end test set" \
    --label="$E2E_WORK/label-1.txt" "$E2E_WORK/disk-1.img" >/dev/null
make_stack "$E2E_WORK/stack" 1
"$KOVATOOL" mkblank --format=1.44M "$E2E_WORK/blank.img" >/dev/null
image=$E2E_WORK/stack/blank-001.img
source=$E2E_WORK/disk-1.img

# Cylinder CYL (18,432 bytes) of two images is the same.
same_cylinder() {
    cmp -s <(dd if="$1" bs=18432 skip="$3" count=1 status=none) \
        <(dd if="$2" bs=18432 skip="$3" count=1 status=none)
}

# 150 ms per track, so that the progress can be watched.
e2e_start "$E2E_WORK/set" -- --drive-a="$E2E_WORK/stack" --drive-delay=150
to_first_prompt
e2e_keys Enter
# Once the progress shows cylinder 2 or a later one, kova is stopped and the image shows the
# cylinder it is in: the last one with a track written. Ctrl-C is in its terminal when it goes
# on, so how long the test took to see the screen does not matter.
e2e_until "no progress line of cylinder 2 or later" progress_from_cylinder 2
kill -STOP "$(cat "$E2E_WORK/pid")"
seen=0
for cylinder in $(seq 1 79); do
    same_cylinder "$image" "$E2E_WORK/blank.img" "$cylinder" || seen=$cylinder
done
((seen >= 1)) || e2e_fail "no cylinder written when the progress showed cylinder 2"
tmux -L "$E2E_SOCKET" send-keys -t kova C-c
e2e_until "Ctrl-C did not reach the terminal" e2e_input_waiting_is 1
kill -CONT "$(cat "$E2E_WORK/pid")"
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "Ctrl-C: exit code $code, expected 1"
e2e_expect_given_back
[ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "Ctrl-C: row 0: '$(e2e_row 0)'"

# Cylinders 1 to the one seen are written (cylinder 0 is cleared by the invalidation); the
# cylinder in progress when Ctrl-C was read is finished, and none after it is begun. Ctrl-C is
# read before the next track is written or read back, which is in the next cylinder when kova
# was stopped in the last track's read-back.
for cylinder in $(seq 1 "$seen"); do
    same_cylinder "$image" "$source" "$cylinder" || e2e_fail "cylinder $cylinder was not written"
done
for cylinder in $(seq $((seen + 2)) 79); do
    same_cylinder "$source" "$E2E_WORK/blank.img" "$cylinder" ||
        same_cylinder "$image" "$E2E_WORK/blank.img" "$cylinder" ||
        e2e_fail "cylinder $cylinder was written after Ctrl-C at cylinder $seen"
done
[ -z "$(mdir -b -i "$image" :: 2>/dev/null)" ] || e2e_fail "the diskette was not invalidated"
tmux -L "$E2E_SOCKET" kill-session -t kova

rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/set" -- --drive-a="$E2E_WORK/stack"
to_first_prompt
kill -s TERM "$(cat "$E2E_WORK/pid")"
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "SIGTERM: exit code $code, expected 1"
e2e_expect_given_back
[ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "SIGTERM: row 0: '$(e2e_row 0)'"
echo "PASSED"
