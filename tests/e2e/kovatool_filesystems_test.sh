#!/usr/bin/env bash
# pack, extract and mkblank make new files on file systems without hard links and without
# rename flags (exFAT and FAT, as on the sticks of USB floppy emulators), and still never
# replace a file unless given --force: once on a stand-in that refuses link() and renameat2's
# flags (LD_PRELOAD), once on a real exFAT file system on a loop device where the machine allows
# one (FUSE).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
cd "$E2E_WORK"
make_disk image.img 1
"$KOVATOOL" mkblank -q --format 720K small.img

# Runs every command that creates files in DIR, with `$@` in front of kovatool.
exercise() {
    local dir=$1 run
    shift
    run=("$@" "$KOVATOOL")
    "${run[@]}" pack -q -o "$dir/A._01" image.img || e2e_fail "$dir: pack -o failed"
    "${run[@]}" pack -q --set S --directory "$dir/set/deeper" image.img small.img ||
        e2e_fail "$dir: pack --set failed"
    "${run[@]}" extract -q "$dir/A._01" -o "$dir/out.img" || e2e_fail "$dir: extract failed"
    cmp -s "$dir/out.img" image.img || e2e_fail "$dir: the extracted image differs"
    "${run[@]}" mkblank -q --format 1.44M --count 3 --directory "$dir/stack" ||
        e2e_fail "$dir: mkblank failed"
    "${run[@]}" verify "$dir/set/deeper" >/dev/null || e2e_fail "$dir: the set does not verify"
    [ "$(ls -A "$dir" | tr '\n' ' ')" = "A._01 out.img set stack " ] ||
        e2e_fail "$dir holds: $(ls -A "$dir")"
    [ "$(ls -A "$dir/stack" | wc -l)" = 3 ] || e2e_fail "$dir/stack holds: $(ls -A "$dir/stack")"

    local before
    before=$(sha256sum "$dir/out.img")
    for command in "pack -o $dir/out.img small.img" "extract $dir/A._01 -o $dir/out.img" \
        "mkblank --format 720K $dir/out.img"; do
        set +e
        # shellcheck disable=SC2086
        output=$("${run[@]}" $command 2>&1)
        code=$?
        set -e
        [ $code = 4 ] || e2e_fail "$dir: kovatool $command replaced a file (exit code $code)"
        [[ $output == *"out.img: exists already (--force replaces it)"* ]] || e2e_fail "$output"
        [ "$(sha256sum "$dir/out.img")" = "$before" ] || e2e_fail "$dir: kovatool $command changed it"
    done
    "${run[@]}" mkblank -q --force --format 720K "$dir/out.img" || e2e_fail "$dir: --force failed"
    cmp -s "$dir/out.img" small.img || e2e_fail "$dir: --force did not replace the file"
    "${run[@]}" pack -q --force --set S --directory "$dir/set/deeper" small.img image.img ||
        e2e_fail "$dir: pack --force --set failed"
    [ "$(ls -A "$dir" | tr '\n' ' ')" = "A._01 out.img set stack " ] ||
        e2e_fail "$dir holds after --force: $(ls -A "$dir")"
    [ "$(ls -A "$dir/set/deeper" | tr '\n' ' ')" = "S._01 S._02 " ] ||
        e2e_fail "$dir/set/deeper holds: $(ls -A "$dir/set/deeper")"
}

shim=$KOVA_BIN_DIR/no_hard_links.so
[ -f "$shim" ] || e2e_fail "no stand-in library at $shim"
mkdir stand-in
ln image.img stand-in/probe 2>/dev/null && rm stand-in/probe
LD_PRELOAD=$shim ASAN_OPTIONS=verify_asan_link_order=0:${ASAN_OPTIONS:-} \
    bash -c 'ln image.img stand-in/probe' 2>/dev/null && e2e_fail "the stand-in allows hard links"
exercise stand-in env LD_PRELOAD="$shim" ASAN_OPTIONS="verify_asan_link_order=0:${ASAN_OPTIONS:-}"

# The real thing: exFAT through FUSE on a loop device.
exfat="not tried"
if command -v mkfs.exfat >/dev/null && command -v mount.exfat-fuse >/dev/null && [ -c /dev/fuse ]; then
    truncate -s 64M exfat.img
    mkfs.exfat exfat.img >/dev/null 2>&1 || e2e_fail "mkfs.exfat failed"
    if device=$(losetup -f --show exfat.img 2>/dev/null); then
        mkdir exfat
        if mount.exfat-fuse "$device" exfat >/dev/null 2>&1; then
            trap 'umount "$E2E_WORK/exfat"; losetup -d "$device"; e2e_cleanup' EXIT
            ln image.img exfat/probe 2>/dev/null && e2e_fail "this exFAT allows hard links"
            exercise exfat
            exfat="passed"
        else
            exfat="skipped: mount.exfat-fuse failed"
            losetup -d "$device"
        fi
    else
        exfat="skipped: no loop device"
    fi
else
    exfat="skipped: exfatprogs, exfat-fuse or /dev/fuse missing"
fi
echo "PASSED (stand-in passed; exFAT on a loop device $exfat)"
