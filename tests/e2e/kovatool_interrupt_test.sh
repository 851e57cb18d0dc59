#!/usr/bin/env bash
# pack --set makes a set whole or not at all: Ctrl-C (SIGINT) or SIGTERM at random points of
# packing 20 images, or a file system that fills up, leaves no temporary file and no member of
# the set behind; a set that --force was to replace is left as it was.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
cd "$E2E_WORK"
images=()
for n in $(seq 1 20); do
    head -c 1474560 /dev/urandom >"image-$n.img"
    images+=("image-$n.img")
done
mkdir out

# What a run may leave in out/: nothing at all, or the whole set, verified.
expect_whole_or_nothing() {
    local status=$1 left
    left=$(find out -mindepth 1 | sort)
    if [ -z "$left" ]; then
        return
    fi
    [ "$status" = 0 ] || e2e_fail "exit status $status, and left behind: $left"
    [ "$(find out/set -type f | wc -l)" = 20 ] || e2e_fail "a partial set: $left"
    "$KOVATOOL" verify out/set >/dev/null || e2e_fail "the set does not verify"
    rm -r out/set
}

start=$(date +%s%N)
"$KOVATOOL" pack -q --set S --directory out/set "${images[@]}"
took_ms=$((($(date +%s%N) - start) / 1000000))
expect_whole_or_nothing 0

# Background jobs get SIGINT as a terminal's would only under job control.
set -m
interrupted=0
for run in $(seq 1 24); do
    signal=INT
    [ $((run % 3)) = 0 ] && signal=TERM
    "$KOVATOOL" pack -q --set S --directory out/set "${images[@]}" 2>/dev/null &
    pid=$!
    sleep "$(awk -v r=$RANDOM -v t="$took_ms" 'BEGIN { printf "%.3f", r / 32767 * t * 0.9 / 1000 }')"
    kill -"$signal" "$pid" 2>/dev/null || true
    set +e
    wait "$pid"
    status=$?
    set -e
    case $status in
        0) ;;
        130 | 143) interrupted=$((interrupted + 1)) ;;
        *) e2e_fail "run $run: exit status $status after SIG$signal" ;;
    esac
    expect_whole_or_nothing "$status"
done
set +m
[ "$interrupted" -gt 0 ] || e2e_fail "no run was interrupted (each took $took_ms ms)"

# A file system too small for the set: every file written is taken back.
mkdir small
mount -t tmpfs -o size=12m tmpfs small 2>/dev/null || e2e_skip "cannot mount a small tmpfs (needs root)"
trap 'umount "$E2E_WORK/small"; e2e_cleanup' EXIT
"$KOVATOOL" pack -q --set OLD --directory small "${images[@]:0:3}"
before=$(cd small && sha256sum OLD._0*)
set +e
output=$("$KOVATOOL" pack --set S --directory small/set "${images[@]}" 2>&1)
status=$?
output_force=$("$KOVATOOL" pack --force --set OLD --directory small "${images[@]}" 2>&1)
status_force=$?
set -e
[ $status = 4 ] || e2e_fail "a full file system: exit status $status ($output)"
[[ $output == *"No space left on device"* ]] || e2e_fail "a full file system: $output"
[ $status_force = 4 ] || e2e_fail "--force on a full file system: exit status $status_force"
[ "$(find small -mindepth 1 | sort | tr '\n' ' ')" = "small/OLD._01 small/OLD._02 small/OLD._03 " ] ||
    e2e_fail "left on the full file system: $(find small -mindepth 1)"
[ "$(cd small && sha256sum OLD._0*)" = "$before" ] || e2e_fail "the set --force was to replace changed"
echo "PASSED ($interrupted of 24 runs interrupted, a run takes $took_ms ms)"
