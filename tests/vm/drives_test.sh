#!/usr/bin/env bash
# kova and kovatool on Linux's own floppy and USB-storage drivers, in a virtual PC (vm.sh): the
# scenarios run one after the other in one guest, each on diskettes that the test puts in the
# drives through qemu's monitor, and each is judged on the host, on the image files behind the
# drives (cmp with the source images, mdir, fsck.fat). KOVA_VM_SCENARIOS="name ..." runs only
# the scenarios named (the names of the scenario_ functions below).
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/../e2e/sets.sh"
source "$(dirname "$0")/vm.sh"
E2E_DEFAULT_TIMEOUT=60
e2e_init
sets_init
vm_init
command -v ddrescuelog >/dev/null ||
    e2e_fail "ddrescuelog is missing (scripts/install-deps installs gddrescue)"
started=$SECONDS

# The sets: TWO (2 diskettes of 1.44M), SMALL (one 720K diskette), BAD (one 1.44M diskette whose
# stored checksum is wrong).
make_set "$E2E_WORK" TWO 2
make_small_disk() {
    local image=$1 files=$E2E_WORK/files-small
    "$KOVATOOL" mkblank --format=720K "$image" >/dev/null
    mkdir -p "$files"
    printf 'The 720K diskette.\r\n' >"$files/README.TXT"
    head -c 150000 /dev/urandom >"$files/SMALL.BIN"
    mcopy -i "$image" "$files"/* ::
}
make_small_disk "$E2E_WORK/small-source.img"
mkdir -p "$E2E_WORK/small-set" "$E2E_WORK/bad-set"
"$KOVATOOL" pack -o "$E2E_WORK/small-set/SMALL._01" --description="720K set" \
    "$E2E_WORK/small-source.img" >/dev/null
"$KOVATOOL" pack -o "$E2E_WORK/bad-set/BAD._01" --description="Bad set" \
    "$E2E_WORK/disk-1.img" >/dev/null
# The stored checksum is the 32-bit number at offset 8 of the header: its lowest byte changed.
byte=$(od -An -tu1 -j8 -N1 "$E2E_WORK/bad-set/BAD._01" | tr -d ' ')
printf "$(printf '\\%03o' $(((byte + 1) % 256)))" |
    dd of="$E2E_WORK/bad-set/BAD._01" bs=1 seek=8 conv=notrunc status=none
vm_add_file "$E2E_WORK/set" /sets/TWO
vm_add_file "$E2E_WORK/small-set" /sets/SMALL
vm_add_file "$E2E_WORK/bad-set" /sets/BAD
vm_add_file "$KOVA_BIN_DIR/failing_sectors.so" /usr/lib/failing_sectors.so
# In the guest, "read-and-show COMMAND...": runs COMMAND, then shows the map /tmp/r.map and the
# MD5 sum of the image /tmp/r.img on standard error, and ends with COMMAND's exit code.
printf '#!/bin/sh\n"$@"\ncode=$?\ncat /tmp/r.map >&2\nmd5sum /tmp/r.img >&2\nexit $code\n' \
    >"$E2E_WORK/read-and-show"
chmod +x "$E2E_WORK/read-and-show"
vm_add_file "$E2E_WORK/read-and-show" /usr/bin/read-and-show

# Blank diskettes are made by mkfs.fat: blank NAME KBYTES makes $E2E_WORK/NAME.img and a copy to
# tell whether it was touched.
blank() {
    mkfs.fat -C "$E2E_WORK/$1.img" "$2" >/dev/null
    cp "$E2E_WORK/$1.img" "$E2E_WORK/$1.orig"
}
untouched() {
    cmp -s "$E2E_WORK/$1.img" "$E2E_WORK/$1.orig" || vm_fail "the diskette $1 was written"
}
fsck_clean() {
    fsck.fat -n "$E2E_WORK/$1.img" >/dev/null 2>&1 || vm_fail "fsck.fat finds $1 damaged"
}
expect_code() {
    local id=$1 wanted=$2 code
    code=$(vm_wait_end "$id" "${3:-60}")
    [ "$code" = "$wanted" ] ||
        vm_fail "$id: exit code $code, expected $wanted; standard error: $(vm_stderr "$id")"
}
expect_stderr() {
    local found
    found=$(vm_stderr "$1")
    [ "$found" = "$2" ] || vm_fail "$1: standard error '$found', expected '$2'"
}
# to_prompt ID MEDIA: the overview and the summary of job ID passed, the prompt for diskette 1
# of a MEDIA diskette on the screen.
to_prompt() {
    vm_wait_for "$1" "Choose the transfer type"
    e2e_keys Enter
    vm_wait_for "$1" "You will need to have"
    e2e_keys Enter
    vm_wait_for "$1" "$2 diskette in drive [A]."
}

blank fd-1 1440
blank usb-1 1440
vm_boot "$E2E_WORK/fd-1.img" "$E2E_WORK/usb-1.img"

# A set of two diskettes through the floppy drive, which is kova's default drive A:; the
# diskette is changed at the second prompt.
scenario_floppy_set() {
    blank fd-2 1440
    vm_run floppy_set "cd /sets/TWO && kova"
    to_prompt floppy_set "1.44 Mbyte"
    e2e_keys Enter
    vm_wait_for floppy_set "The label on diskette #2 should appear exactly as follows:" 120
    vm_change floppy0 "$E2E_WORK/fd-2.img"
    e2e_keys Enter
    expect_code floppy_set 0 120
    e2e_wait_for "KOVA:  Transfer complete."
    expect_written "$E2E_WORK/fd-1.img" "$E2E_WORK/disk-1.img" 1
    expect_written "$E2E_WORK/fd-2.img" "$E2E_WORK/disk-2.img" 2
    fsck_clean fd-1
    fsck_clean fd-2
}

# A 720K image onto a 720K diskette in the 1.44M drive (the floppy driver's type, /dev/nvram
# failing here): the low-density warning, then the image byte for byte.
scenario_low_density() {
    blank fd-720 720
    vm_change floppy0 "$E2E_WORK/fd-720.img"
    vm_run low_density "cd /sets/SMALL && kova"
    to_prompt low_density "720 Kbyte"
    e2e_keys Enter
    vm_wait_for low_density "Downloading a low density diskette in a high density"
    e2e_keys Enter
    expect_code low_density 0 120
    e2e_wait_for "KOVA:  Transfer complete."
    cmp -s "$E2E_WORK/fd-720.img" "$E2E_WORK/small-source.img" ||
        vm_fail "the 720K diskette is not byte for byte its image"
    expect_listed "$E2E_WORK/fd-720.img" README.TXT SMALL.BIN
}

# A 720K diskette put in for a 1.44M image, right after a 720K diskette was written: the
# incorrect-type dialog, and Esc leaves the diskette untouched.
scenario_wrong_type() {
    blank other-720 720
    vm_run wrong_type "cd /sets/TWO && kova"
    to_prompt wrong_type "1.44 Mbyte"
    vm_change floppy0 "$E2E_WORK/other-720.img"
    e2e_keys Enter
    vm_wait_for wrong_type "An incorrect diskette type is in the target drive."
    e2e_keys Escape
    expect_code wrong_type 1
    e2e_wait_for "KOVA:  Transfer incomplete."
    untouched other-720
}

# No diskette in the drive: the run ends at once, and the line after the final message says why
# in the floppy driver's terms, which tell no empty drive from a diskette it could not read.
scenario_empty_drive() {
    vm_eject floppy0
    vm_run empty_drive "cd /sets/TWO && kova"
    to_prompt empty_drive "1.44 Mbyte"
    e2e_keys Enter
    expect_code empty_drive 1
    e2e_wait_for "KOVA:  Transfer incomplete."
    expect_stderr empty_drive "kova: drive A: no diskette in /dev/fd0, or one whose first block or format could not be read"
}

# A write-protected diskette: the drive-access dialog at the first track; after Esc the line
# after the final message names the write protection, and the diskette is untouched.
scenario_write_protected() {
    blank protected 1440
    vm_change floppy0 "$E2E_WORK/protected.img" read-only
    vm_run write_protected "cd /sets/TWO && kova"
    to_prompt write_protected "1.44 Mbyte"
    e2e_keys Enter
    vm_wait_for write_protected "An error occurred while trying to access the target"
    e2e_keys Escape
    expect_code write_protected 1
    e2e_wait_for "KOVA:  Transfer incomplete."
    expect_stderr write_protected "kova: drive A: the diskette is write-protected"
    untouched protected
}

# Ctrl-C in the middle of a transfer: the diskette is made unusable, and the run ends.
scenario_break() {
    blank broken 1440
    vm_change floppy0 "$E2E_WORK/broken.img"
    vm_run break "cd /sets/TWO && kova"
    to_prompt break "1.44 Mbyte"
    e2e_keys Enter
    e2e_until "the transfer did not reach cylinder 10" \
        eval 'e2e_screen | grep -qE "cylinder [1-7][0-9] - head"'
    e2e_keys C-c
    expect_code break 1 120
    e2e_wait_for "KOVA:  Transfer incomplete."
    expect_no_files "$E2E_WORK/broken.img"
}

# A wrong stored checksum: the checksum dialog after the transfer, the diskette made unusable.
scenario_checksum() {
    blank mismatch 1440
    vm_change floppy0 "$E2E_WORK/mismatch.img"
    vm_run checksum "cd /sets/BAD && kova"
    to_prompt checksum "1.44 Mbyte"
    e2e_keys Enter
    vm_wait_for checksum "A checksum error has occurred.  The diskette just" 120
    e2e_keys Escape
    expect_code checksum 1
    e2e_wait_for "KOVA:  Transfer incomplete."
    expect_no_files "$E2E_WORK/mismatch.img"
}

# kovatool reads the floppy drive: compare finds the written diskette identical to its archive
# and the other diskette's archive different; pack makes an archive of it that holds what the
# drive holds (read again by busybox's cmp).
scenario_kovatool() {
    vm_change floppy0 "$E2E_WORK/fd-1.img" read-only
    vm_run compare_same "kovatool compare /sets/TWO/TWO._01 /dev/fd0"
    expect_code compare_same 0 120
    e2e_wait_for "(1.44M): 160 tracks, 160"
    vm_run compare_other "kovatool compare --quiet /sets/TWO/TWO._02 /dev/fd0"
    expect_code compare_other 1 120
    vm_run pack "kovatool pack -o /tmp/P._01 /dev/fd0 && kovatool extract /tmp/P._01 -o /tmp/p.img && cmp /tmp/p.img /dev/fd0"
    expect_code pack 0 120
}

# kovatool read of a worn diskette in the floppy drive: sectors 100 to 102 and 2000 fail to be
# read (the stand-in failing_sectors.so, as qemu's floppy controller answers every read; the
# reads go through the floppy driver all the same). The image has zeros there, and the map, sent
# to the test on standard error, is one that ddrescuelog accepts, naming exactly those sectors;
# once they heal, a second pass fills them in and leaves no bad sector in the map.
scenario_kovatool_read() {
    local sector map
    vm_change floppy0 "$E2E_WORK/disk-1.img" read-only
    cp "$E2E_WORK/disk-1.img" "$E2E_WORK/zeros.img"
    for sector in 100 101 102 2000; do
        dd if=/dev/zero of="$E2E_WORK/zeros.img" bs=512 seek=$sector count=1 conv=notrunc status=none
    done
    vm_run read_worn "read-and-show env LD_PRELOAD=/usr/lib/failing_sectors.so ASAN_OPTIONS=verify_asan_link_order=0 KOVA_FAIL_READS=100-102,2000 kovatool read /dev/fd0 -o /tmp/r.img --map /tmp/r.map"
    expect_code read_worn 4 300
    vm_stderr read_worn | grep -E '^(#|0x)' >"$E2E_WORK/first.map"
    [ "$(ddrescuelog -b512 -l- "$E2E_WORK/first.map" | tr '\n' ' ')" = "100 101 102 2000 " ] ||
        vm_fail "ddrescuelog lists as bad: $(ddrescuelog -b512 -l- "$E2E_WORK/first.map" 2>&1 | tr '\n' ' ')"
    vm_stderr read_worn | grep -qx "$(md5sum <"$E2E_WORK/zeros.img" | cut -d' ' -f1)  /tmp/r.img" ||
        vm_fail "the image is not the diskette with zeros for its bad sectors"
    vm_stderr read_worn | grep -qx "kovatool read: /dev/fd0: cylinder 55 head 1 sector 3 cannot be read" ||
        vm_fail "read did not name cylinder 55 head 1 sector 3: $(vm_stderr read_worn)"
    vm_run read_healed "read-and-show kovatool read /dev/fd0 -o /tmp/r.img --map /tmp/r.map"
    expect_code read_healed 0 300
    vm_stderr read_healed | grep -E '^(#|0x)' >"$E2E_WORK/second.map"
    [ -z "$(ddrescuelog -b512 -l- "$E2E_WORK/second.map")" ] && ddrescuelog -D "$E2E_WORK/second.map" ||
        vm_fail "the second pass left bad sectors: $(cat "$E2E_WORK/second.map")"
    vm_stderr read_healed | grep -qx "$(md5sum <"$E2E_WORK/disk-1.img" | cut -d' ' -f1)  /tmp/r.img" ||
        vm_fail "the second pass did not fill the image in"
}

# kovatool write onto the floppy drive: an archive member onto a blank, byte for byte (cmp,
# mdir); refused, and the diskette untouched, over a diskette that holds files; and onto a
# diskette whose writes of cylinder 30 head 0 fail (qemu's blkdebug fails them at the floppy
# controller, which the floppy driver reports), which is made unusable (mdir, fsck.fat), with
# exit code 1.
scenario_kovatool_write() {
    local rules=$E2E_WORK/write.rules
    blank written 1440
    vm_change floppy0 "$E2E_WORK/written.img"
    vm_run write_blank "kovatool write /sets/TWO/TWO._01 /dev/fd0"
    expect_code write_blank 0 300
    expect_written "$E2E_WORK/written.img" "$E2E_WORK/disk-1.img" 1
    vm_run write_files "kovatool write /sets/TWO/TWO._02 /dev/fd0"
    expect_code write_files 4
    expect_stderr write_files "kovatool write: /dev/fd0: the diskette holds files; --force writes over them"
    expect_written "$E2E_WORK/written.img" "$E2E_WORK/disk-1.img" 1
    blank failing 1440
    printf '[inject-error]\nevent = "write_aio"\nerrno = "5"\nsector = "1085"\n' >"$rules"
    vm_change floppy0 "blkdebug:$rules:$E2E_WORK/failing.img"
    vm_run write_failing "kovatool write /sets/TWO/TWO._02 /dev/fd0"
    expect_code write_failing 1 300
    expect_stderr write_failing "kovatool write: /dev/fd0: cylinder 30 head 0 cannot be written (Input/output error), after 3 retries
kovatool write: /dev/fd0: the diskette was made unusable: DOS sees no files"
    expect_no_files "$E2E_WORK/failing.img"
}

# The same set through the USB stick, /dev/sda, with the medium changed at the second prompt:
# the SCSI disk driver locks a removable medium while the device is open.
scenario_usb_set() {
    blank usb-2 1440
    vm_run usb_set "cd /sets/TWO && kova --drive-a=/dev/sda"
    to_prompt usb_set "1.44 Mbyte"
    e2e_keys Enter
    vm_wait_for usb_set "The label on diskette #2 should appear exactly as follows:" 120
    vm_change stick "$E2E_WORK/usb-2.img"
    e2e_keys Enter
    expect_code usb_set 0 120
    e2e_wait_for "KOVA:  Transfer complete."
    expect_written "$E2E_WORK/usb-1.img" "$E2E_WORK/disk-1.img" 1
    expect_written "$E2E_WORK/usb-2.img" "$E2E_WORK/disk-2.img" 2
}

scenarios=${KOVA_VM_SCENARIOS:-floppy_set low_density wrong_type empty_drive write_protected break checksum kovatool kovatool_read kovatool_write usb_set}
for scenario in $scenarios; do
    declare -F "scenario_$scenario" >/dev/null || e2e_fail "no scenario $scenario"
    scenario_started=$SECONDS
    "scenario_$scenario"
    echo "scenario $scenario: passed in $((SECONDS - scenario_started)) s"
done
echo "PASSED in $((SECONDS - started)) s (guest under $VM_ACCEL)"
