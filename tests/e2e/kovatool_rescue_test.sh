#!/usr/bin/env bash
# kovatool read and write on a real block device, a loop device, whose chosen sectors a stand-in
# (failing_sectors.so, LD_PRELOAD) makes fail as a worn diskette's do. read gives the image with
# zeros for the sectors that fail and a map that ddrescuelog accepts, naming exactly those
# sectors; a second pass after they heal fills them in and leaves a map without a bad sector.
# write puts an image on a blank byte for byte (cmp, mdir), refuses a diskette that holds files,
# and leaves a diskette whose writes fail at a chosen track without files (mdir, fsck.fat), with
# exit code 1. In a terminal: Ctrl-C while a track is being written makes the diskette unusable
# and clears the progress bar; compare draws its map in colour, and without with NO_COLOR.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
command -v ddrescuelog >/dev/null ||
    e2e_skip "ddrescuelog is not installed (scripts/install-deps installs gddrescue)"
shim=$KOVA_BIN_DIR/failing_sectors.so
[ -f "$shim" ] || e2e_fail "no stand-in library at $shim"
cd "$E2E_WORK"
make_disk source.img 1
make_disk other.img 2
"$KOVATOOL" mkblank -q --format=1.44M blank.img
cp source.img medium.img
attach_loop_device medium.img
device=$LOOP_DEVICE

# Runs kovatool with `$@`, ENV=VALUE words first going to its environment with the stand-in
# loaded; its exit code in $code, its output in out.txt and err.txt.
tool() {
    local environment=()
    while [[ ${1:-} == KOVA_*=* ]]; do
        environment+=("$1")
        shift
    done
    set +e
    env LD_PRELOAD="$shim" ASAN_OPTIONS="verify_asan_link_order=0:${ASAN_OPTIONS:-}" \
        "${environment[@]}" "$KOVATOOL" "$@" >out.txt 2>err.txt
    code=$?
    set -e
}
# Puts IMAGE on the device, as a diskette put in the drive.
insert() {
    dd if="$1" of="$device" bs=64k conv=fsync status=none
}

# read: sectors 100 to 102 (cylinder 2 head 1 sectors 11 to 13) and 2000 (cylinder 55 head 1
# sector 3) fail.
tool KOVA_FAIL_READS=100-102,2000 read "$device" -o copy.img --map copy.map
[ "$code" = 4 ] || e2e_fail "read of the worn diskette: exit code $code: $(cat err.txt)"
expected="kovatool read: $device: cylinder 2 head 1 sector 11 cannot be read
kovatool read: $device: cylinder 2 head 1 sector 12 cannot be read
kovatool read: $device: cylinder 2 head 1 sector 13 cannot be read
kovatool read: $device: cylinder 55 head 1 sector 3 cannot be read"
[ "$(cat err.txt)" = "$expected" ] || e2e_fail "read named: $(cat err.txt)"
cp source.img zeros.img
for sector in 100 101 102 2000; do
    dd if=/dev/zero of=zeros.img bs=512 seek=$sector count=1 conv=notrunc status=none
done
cmp -s copy.img zeros.img || e2e_fail "the image is not the diskette with zeros for its bad sectors"
[ "$(ddrescuelog -b512 -l- copy.map | tr '\n' ' ')" = "100 101 102 2000 " ] ||
    e2e_fail "ddrescuelog lists as bad: $(ddrescuelog -b512 -l- copy.map 2>&1 | tr '\n' ' ')"
! ddrescuelog -D copy.map || e2e_fail "ddrescuelog finds the first pass finished"

# The sectors heal: the second pass fills them in.
tool read "$device" -o copy.img --map copy.map
[ "$code" = 0 ] || e2e_fail "the second pass: exit code $code: $(cat err.txt)"
grep -q ", pass 2: 4 sectors to read, 4 read; 2880 of 2880 sectors read$" out.txt ||
    e2e_fail "the second pass said $(cat out.txt)"
cmp -s copy.img source.img || e2e_fail "the second pass did not fill the image in"
[ -z "$(ddrescuelog -b512 -l- copy.map)" ] || e2e_fail "bad sectors left in the map"
ddrescuelog -D copy.map || e2e_fail "ddrescuelog does not find the rescue finished"

# write: onto a blank, then refused on a diskette that holds files.
insert blank.img
tool write source.img "$device"
[ "$code" = 0 ] || e2e_fail "write onto a blank: exit code $code: $(cat err.txt)"
[ "$(cat out.txt)" = "kovatool write: $device: source.img written and read back identical (1.44M, 160 tracks)" ] ||
    e2e_fail "write said $(cat out.txt)"
cmp -s "$device" source.img && cmp -s medium.img source.img || e2e_fail "the diskette is not the image"
expect_written medium.img source.img 1
tool write other.img "$device"
[ "$code" = 4 ] || e2e_fail "write over files: exit code $code"
[ "$(cat err.txt)" = "kovatool write: $device: the diskette holds files; --force writes over them" ] ||
    e2e_fail "write over files said $(cat err.txt)"
cmp -s medium.img source.img || e2e_fail "the diskette that holds files was written"

# The writes of cylinder 30 head 0 fail: the diskette is made unusable.
tool KOVA_FAIL_WRITES=1080-1097 write --force other.img "$device"
[ "$code" = 1 ] || e2e_fail "write with failing writes: exit code $code: $(cat err.txt)"
expected="kovatool write: $device: cylinder 30 head 0 cannot be written (Input/output error), after 3 retries
kovatool write: $device: the diskette was made unusable: DOS sees no files"
[ "$(cat err.txt)" = "$expected" ] || e2e_fail "write with failing writes said $(cat err.txt)"
expect_no_files medium.img

# Runs `$@` as a command line in a terminal of its own; its exit code appears in exit_code
# (e2e_wait_exit waits for it). The shell around it outlives the Ctrl-C typed (a trap, which the
# command does not inherit).
in_terminal() {
    rm -f exit_code
    tmux -L "$E2E_SOCKET" kill-session -t kova 2>/dev/null || true
    tmux -L "$E2E_SOCKET" -f tmux.conf new-session -d -s kova -x 80 -y 25 \
        -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
        "bash -c $(printf '%q' "trap true INT; cd $E2E_WORK && $*; echo \$? >exit_code.tmp; mv exit_code.tmp exit_code; exec sleep 100000")"
}

# Ctrl-C while cylinder 30 head 0 is being written (the stand-in holds that write until the
# test lets it go): the writing stops, the diskette is made unusable, the bar is cleared.
insert blank.img
touch hold
in_terminal env LD_PRELOAD="$shim" ASAN_OPTIONS=verify_asan_link_order=0 KOVA_HOLD_WRITE_AT=1080 \
    KOVA_HOLD_WHILE=hold "$KOVATOOL" write source.img "$device"
e2e_wait_for "cylinder 30 head 0, 100 left"
e2e_row 0 | grep -qE '^kovatool write: \[#+\.+\] cylinder 30 head 0, 100 left *$' ||
    e2e_fail "the progress bar: $(e2e_row 0)"
e2e_keys C-c
e2e_wait_for "^C"
rm hold
[ "$(e2e_wait_exit)" = 130 ] || e2e_fail "after Ctrl-C: exit code $(cat exit_code)"
[ "$(e2e_row 0 | sed 's/ *$//')" = "kovatool write: $device: the diskette was made unusable: DOS sees no files" ] ||
    e2e_fail "after Ctrl-C, row 0: '$(e2e_row 0)'"
[ "$(e2e_row 1 | sed 's/ *$//')" = "kovatool write: interrupted by SIGINT" ] ||
    e2e_fail "after Ctrl-C, row 1: '$(e2e_row 1)'"
! e2e_screen | grep -q '\[#' || e2e_fail "the progress bar stayed on the screen: $(e2e_screen)"
expect_no_files medium.img

# compare's map: three sectors of cylinder 5 head 1 changed, cylinder 40 head 0 unreadable.
insert source.img
"$KOVATOOL" pack -q -o A._01 source.img
for sector in 199 204 215; do
    printf '\x55' | dd of="$device" bs=1 seek=$((sector * 512 + 100)) conv=notrunc,fsync status=none
done
unreadable=1440-1457
for no_colour in "" 1; do
    in_terminal env LD_PRELOAD="$shim" ASAN_OPTIONS=verify_asan_link_order=0 \
        KOVA_FAIL_READS=$unreadable ${no_colour:+NO_COLOR=1} "$KOVATOOL" compare A._01 "$device"
    [ "$(e2e_wait_exit)" = 4 ] || e2e_fail "compare: exit code $(cat exit_code)"
    e2e_wait_for "X unreadable"
    rows=$(e2e_screen | grep -n -A4 '^One cell per cylinder, head 0 above head 1:$' | cut -d- -f2-)
    expected_rows="0         10        20        30        40        50        60        70
$(printf '%.0s.' $(seq 40))X$(printf '%.0s.' $(seq 39))
.....D$(printf '%.0s.' $(seq 74))
. identical   D differing   X unreadable"
    [ "$(sed 1d <<<"$rows")" = "$expected_rows" ] || e2e_fail "the map: $rows"
    coloured=$(e2e_screen -e | grep -A2 '^0         10' | sed -n 2p)
    if [ -z "$no_colour" ]; then
        [[ $coloured == *$'\e[41m'* && $coloured == *$'\e[42m'* ]] ||
            e2e_fail "the map is not in colour: $(cat -v <<<"$coloured")"
    else
        [[ $coloured != *$'\e['* ]] || e2e_fail "NO_COLOR: the map is in colour: $(cat -v <<<"$coloured")"
    fi
done
echo "PASSED"
