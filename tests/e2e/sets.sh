# Archive sets and stacks of blank diskettes for the end-to-end tests, made with kovatool and
# mtools. Source it after lib.sh and call e2e_init first.
#
#   sets_init                        KOVATOOL; skips when mtools or dosfstools are missing
#   make_disk IMAGE N                a 1.44 Mbyte blank with files of its own copied on (mcopy)
#   make_label TEXTFILE N            the label text of diskette N
#   make_set DIR NAME COUNT          DIR/disk-N.img and the set NAME._01 .. in DIR/set
#   make_stack DIR COUNT             COUNT blank 1.44 Mbyte images in DIR
#   to_first_prompt [SUMMARY_LINE]   all diskettes chosen on the overview, the media summary
#                                    (showing SUMMARY_LINE at row 14 when given) passed, the
#                                    prompt for diskette 1 on the screen
#   progress_from_cylinder N         the transfer's progress line shows cylinder N or a later one
#   attach_loop_device FILE          FILE on a free loop device, named in $LOOP_DEVICE and taken
#                                    off on exit (with the work directory); skips where loop
#                                    devices are not allowed
#   expect_listed IMAGE FILE...      mdir lists every FILE on IMAGE
#   expect_written IMAGE SOURCE N    IMAGE is byte for byte SOURCE, and mdir lists the files
#                                    that make_disk put on diskette N
#   expect_no_files IMAGE            DOS sees no file on IMAGE: mdir lists none, fsck.fat counts
#                                    none

sets_init() {
    command -v mcopy >/dev/null || e2e_skip "mtools is not installed"
    command -v fsck.fat >/dev/null || e2e_skip "dosfstools is not installed"
    KOVATOOL=$KOVA_BIN_DIR/kovatool
    [ -x "$KOVATOOL" ] || e2e_fail "no kovatool binary at $KOVATOOL"
    export MTOOLS_SKIP_CHECK=1
}

make_disk() {
    local image=$1 n=$2 files=$E2E_WORK/files-$2
    "$KOVATOOL" mkblank --format=1.44M "$image" >/dev/null
    mkdir -p "$files"
    printf 'Diskette %d of the test set.\r\n' "$n" >"$files/README.TXT"
    # Random bytes take raw tracks, the repeated text packed ones, the free space fill ones.
    head -c $((100000 + n * 20000)) /dev/urandom >"$files/DATA$n.BIN"
    seq -f "line %g of diskette $n" 3000 >"$files/LINES$n.TXT"
    mcopy -i "$image" "$files"/* ::
}

make_label() {
    printf 'KOVA TEST SET\nDiskette %d\nMade by the end-to-end tests\n' "$2" >"$1"
}

make_set() {
    local dir=$1 name=$2 count=$3 n
    mkdir -p "$dir/set"
    local images=() labels=()
    for n in $(seq "$count"); do
        make_disk "$dir/disk-$n.img" "$n"
        make_label "$dir/label-$n.txt" "$n"
        images+=("$dir/disk-$n.img")
        labels+=("--label=$dir/label-$n.txt")
    done
    "$KOVATOOL" pack --set="$name" --directory="$dir/set" --description="End-to-end test set" \
        "${labels[@]}" "${images[@]}" >/dev/null
}

make_stack() {
    "$KOVATOOL" mkblank --format=1.44M --count="$2" --directory="$1" >/dev/null
}

to_first_prompt() {
    e2e_wait_for "Choose the transfer type"
    e2e_keys Enter
    e2e_wait_for "You will need to have"
    [ $# -eq 0 ] || e2e_expect_at 14 25 "$1"
    e2e_keys Enter
    e2e_wait_for "The label on diskette #1 should appear exactly as follows:"
}

progress_from_cylinder() {
    [[ $(e2e_row 19) =~ cylinder\ +([0-9]+)\ -\ head ]] && ((BASH_REMATCH[1] >= $1))
}

attach_loop_device() {
    command -v losetup >/dev/null || e2e_skip "losetup is not installed"
    LOOP_DEVICE=$(losetup -f --show "$1" 2>/dev/null) ||
        e2e_skip "loop devices are not allowed here (losetup -f failed; needs root and /dev/loop*)"
    trap 'blockdev --setrw "$LOOP_DEVICE" 2>/dev/null; losetup -d "$LOOP_DEVICE"; e2e_cleanup' EXIT
}

expect_listed() {
    local image=$1 listing file
    shift
    listing=$(mdir -b -i "$image" ::) || e2e_fail "mdir cannot read $image"
    for file in "$@"; do
        grep -qixF "::/$file" <<<"$listing" || e2e_fail "$image does not hold $file: $listing"
    done
}

expect_written() {
    local image=$1 source=$2 n=$3
    cmp -s "$image" "$source" || e2e_fail "$image is not byte for byte $source"
    expect_listed "$image" README.TXT "DATA$n.BIN" "LINES$n.TXT"
}

expect_no_files() {
    local image=$1 listing fsck
    listing=$(mdir -b -i "$image" :: 2>&1 || true)
    [ -z "$listing" ] || grep -q "No files\|File not found" <<<"$listing" ||
        e2e_fail "mdir still lists files on the invalidated diskette $image: $listing"
    fsck=$(fsck.fat -n "$image" 2>&1) || true
    grep -qE ": 0 files, 0/[0-9]+ clusters" <<<"$fsck" ||
        e2e_fail "fsck.fat does not find an empty file system on $image: $fsck"
}
