#!/usr/bin/env bash
# kovatool reads real block devices. For 360K, 720K, 1.2M and 1.44M, a FAT diskette that
# mkfs.fat made and mcopy filled, on a loop device, is packed into an archive whose extracted
# image is the diskette byte for byte; compare finds the device identical to that archive, and
# after one byte of cylinder 37 head 1 is changed on the device it names that track and exits 1.
# A loop device attached to no file is an empty drive. Skipped where loop devices are not
# allowed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
command -v losetup >/dev/null || e2e_skip "losetup is not installed"
command -v jq >/dev/null || e2e_skip "jq is not installed"
cd "$E2E_WORK"
devices=()
detach() {
    local device
    for device in "${devices[@]}"; do
        losetup -d "$device" 2>/dev/null || true
    done
    e2e_cleanup
}
trap detach EXIT

# Runs kovatool with `$@`; its exit code in $code, its output in out.txt and err.txt.
tool() {
    set +e
    "$KOVATOOL" "$@" >out.txt 2>err.txt
    code=$?
    set -e
}

# name | kilobytes | sectors per track | tracks (cylinders x heads)
for row in "360K 360 9 80" "720K 720 9 160" "1.2M 1200 15 160" "1.44M 1440 18 160"; do
    read -r name kbytes sectors tracks <<<"$row"
    mkfs.fat -C "disk-$name.img" "$kbytes" >/dev/null
    mkdir "files-$name"
    head -c $((kbytes * 300)) /dev/urandom >"files-$name/DATA.BIN"
    seq -f "line %g of the $name diskette" 2000 >"files-$name/LINES.TXT"
    mcopy -i "disk-$name.img" "files-$name"/* ::
    cp "disk-$name.img" "medium-$name.img"
    device=$(losetup -f --show "medium-$name.img" 2>/dev/null) ||
        e2e_skip "loop devices are not allowed here (losetup -f failed; needs root and /dev/loop*)"
    devices+=("$device")

    tool pack -o "A-$name._01" "$device"
    [ "$code" = 0 ] || e2e_fail "$name: pack $device: exit code $code: $(cat err.txt)"
    grep -q "^A-$name._01: $name, diskette 1 of 1, " out.txt || e2e_fail "$name: pack said $(cat out.txt)"
    "$KOVATOOL" extract -q "A-$name._01" -o "out-$name.img" || e2e_fail "$name: extract failed"
    cmp "out-$name.img" "disk-$name.img" || e2e_fail "$name: the extracted image is not the diskette"
    expect_listed "out-$name.img" DATA.BIN LINES.TXT

    tool compare "A-$name._01" "$device"
    [ "$code" = 0 ] || e2e_fail "$name: compare of the faithful device: exit code $code: $(cat out.txt err.txt)"
    [ "$(cat out.txt)" = "kovatool compare: $device against A-$name._01 ($name): $tracks tracks, $tracks identical" ] ||
        e2e_fail "$name: compare said $(cat out.txt)"

    # One byte of cylinder 37 head 1 changed on the device itself.
    offset=$(((37 * 2 + 1) * sectors * 512 + 600))
    byte=$(od -An -tu1 -j "$offset" -N1 "$device" | tr -d ' ')
    printf "\\$(printf %03o $((255 - byte)))" |
        dd of="$device" bs=1 seek="$offset" conv=notrunc,fsync status=none
    tool compare "A-$name._01" "$device"
    [ "$code" = 1 ] || e2e_fail "$name: compare of the changed device: exit code $code"
    head -1 out.txt | grep -q "^$device: cylinder 37 head 1: 1 byte differs, the first at byte 600 (sector 2): " ||
        e2e_fail "$name: compare said $(cat out.txt)"
    [ "$(wc -l <out.txt)" = 2 ] || e2e_fail "$name: compare said $(cat out.txt)"
    tool compare --json "A-$name._01" "$device"
    [ "$code" = 1 ] || e2e_fail "$name: compare --json: exit code $code"
    jq -e '.identical == false and (.different | length) == 1 and .different[0].cylinder == 37
           and .different[0].head == 1 and .different[0].first_byte == 600' out.txt >/dev/null ||
        e2e_fail "$name: compare --json said $(cat out.txt)"
done

# A device whose first sector fails (a stand-in, LD_PRELOAD, fails its reads at offset 0): once,
# and it packs and compares like any other; always, and the sector is named, packed as zeros
# with --keep-going, the format taken from the device's size.
shim=$KOVA_BIN_DIR/failing_sectors.so
[ -f "$shim" ] || e2e_fail "no stand-in library at $shim"
cp disk-1.44M.img worn.img
device=$(losetup -f --show worn.img)
devices+=("$device")
worn() {
    local mode=$1
    shift
    set +e
    env LD_PRELOAD="$shim" KOVA_FAIL_FIRST_SECTOR="$mode" \
        ASAN_OPTIONS="verify_asan_link_order=0:${ASAN_OPTIONS:-}" "$KOVATOOL" "$@" >out.txt 2>err.txt
    code=$?
    set -e
}
worn once pack -o ONCE._01 "$device"
[ "$code" = 0 ] || e2e_fail "sector 0 failing once: pack: exit code $code: $(cat err.txt)"
"$KOVATOOL" extract -q ONCE._01 -o once.img && cmp once.img disk-1.44M.img ||
    e2e_fail "sector 0 failing once: the archive is not the diskette"
worn once compare ONCE._01 "$device"
[ "$code" = 0 ] || e2e_fail "sector 0 failing once: compare: exit code $code: $(cat out.txt err.txt)"
worn always pack -o NEVER._01 "$device"
[ "$code" = 4 ] && [ ! -e NEVER._01 ] || e2e_fail "sector 0 failing always: pack: exit code $code"
grep -qF "kovatool pack: $device: cylinder 0 head 0 sector 1 cannot be read" err.txt ||
    e2e_fail "sector 0 failing always: pack said $(cat err.txt)"
worn always pack --keep-going -o ZEROS._01 "$device"
[ "$code" = 4 ] || e2e_fail "sector 0 failing always: pack --keep-going: exit code $code"
grep -qF "kovatool pack: $device: cylinder 0 head 0 sector 1 cannot be read, packed as zeros" err.txt ||
    e2e_fail "sector 0 failing always: pack --keep-going said $(cat err.txt)"
"$KOVATOOL" extract -q ZEROS._01 -o zeros.img
cmp -s <(head -c 512 /dev/zero) <(head -c 512 zeros.img) &&
    cmp -s <(tail -c +513 zeros.img) <(tail -c +513 disk-1.44M.img) ||
    e2e_fail "sector 0 failing always: the archive is not the diskette with zeros for sector 1"
worn always compare ONCE._01 "$device"
[ "$code" = 4 ] || e2e_fail "sector 0 failing always: compare: exit code $code"
head -1 out.txt | grep -qxF "$device: cylinder 0 head 0: sector 1 cannot be read" ||
    e2e_fail "sector 0 failing always: compare said $(cat out.txt err.txt)"

# A loop device attached to nothing is an empty drive, for both commands. Other tests attach
# loop devices meanwhile, and a free one can be taken and given back while kovatool reads it,
# so a wrong answer is tried again on the next free device; a fault of kovatool gives it every
# time. What an attempt wrote from a device taken meanwhile is removed before the next.
empty_drive() {
    local command=$1 output=$2 attempt free answers=""
    shift 2
    for attempt in $(seq 10); do
        rm -f "$output"
        free=$(losetup -f)
        tool "$command" "$@" "$free"
        [ "$code" = 4 ] && [ "$(cat err.txt)" = "kovatool $command: $free: no diskette in the drive" ] &&
            return
        answers+=$'\n'"$free: exit code $code: $(cat err.txt)"
    done
    e2e_fail "$command of an empty drive, ten times:$answers"
}
empty_drive compare "" "A-1.44M._01"
empty_drive pack EMPTY._01 -o EMPTY._01
[ ! -e EMPTY._01 ] || e2e_fail "pack of an empty drive left EMPTY._01"
echo "PASSED"
