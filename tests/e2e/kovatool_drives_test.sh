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

# A loop device attached to nothing is an empty drive, for both commands. Other tests attach
# loop devices meanwhile: a free one that another took before it was read is passed over.
empty_drive() {
    local command=$1 attempt free
    shift
    for attempt in $(seq 10); do
        free=$(losetup -f)
        tool "$command" "$@" "$free"
        [ "$code" = 4 ] && [ "$(cat err.txt)" = "kovatool $command: $free: no diskette in the drive" ] &&
            return
        ! losetup "$free" >/dev/null 2>&1 || continue  # attached meanwhile
        e2e_fail "$command of the empty drive $free: exit code $code: $(cat err.txt)"
    done
    e2e_fail "$command: no free loop device stayed free"
}
empty_drive compare "A-1.44M._01"
empty_drive pack -o EMPTY._01
[ ! -e EMPTY._01 ] || e2e_fail "pack of an empty drive left EMPTY._01"
echo "PASSED"
