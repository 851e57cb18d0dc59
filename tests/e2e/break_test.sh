#!/usr/bin/env bash
# Ctrl-C during a transfer: the transfer stops before the next cylinder, the diskette is
# invalidated, "KOVA:  Transfer incomplete.", exit code 1 and the terminal given back. SIGTERM
# at a diskette prompt takes the same way out.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" STOP 1
make_stack "$E2E_WORK/stack" 1
"$KOVATOOL" mkblank --format=1.44M "$E2E_WORK/blank.img" >/dev/null

# Cylinder CYL (18,432 bytes) of two images is the same.
same_cylinder() {
    cmp -s <(dd if="$1" bs=18432 skip="$3" count=1 status=none) \
        <(dd if="$2" bs=18432 skip="$3" count=1 status=none)
}

# 150 ms per track: a cylinder (two tracks written, two read back) takes 600 ms, long enough
# that Ctrl-C sent after the screen was read lands within the next cylinder on a busy machine.
e2e_start "$E2E_WORK/set" -- --drive-a="$E2E_WORK/stack" --drive-delay=150
to_first_prompt
e2e_keys Enter
# Ctrl-C once the progress shows cylinder 2 or a later one (the screen is sampled, so a
# cylinder may pass unseen).
deadline=$((SECONDS + 30))
seen=""
while [ -z "$seen" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "no progress line of cylinder 2 or later"
    if [[ $(e2e_row 19) =~ cylinder\ +([0-9]+)\ -\ head ]] && ((BASH_REMATCH[1] >= 2)); then
        seen=${BASH_REMATCH[1]}
    else
        sleep 0.05
    fi
done
e2e_keys C-c
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "Ctrl-C: exit code $code, expected 1"
e2e_expect_given_back
[ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "Ctrl-C: row 0: '$(e2e_row 0)'"

image=$E2E_WORK/stack/blank-001.img
source=$E2E_WORK/disk-1.img
# Cylinders 1 to the one seen are written (cylinder 0 is cleared by the invalidation); the
# cylinder in progress when Ctrl-C came is finished, and none after it is begun.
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
