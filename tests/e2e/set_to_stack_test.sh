#!/usr/bin/env bash
# A set of three 1.44 Mbyte diskettes, all diskettes, written onto a stack of blanks: each
# written image is byte for byte its source image, mdir lists its files, and it is named after
# its archive file; the prompt shows the label in black on light grey; the run ends with exit
# code 0 and the final message on the normal terminal. The same once more on a file system
# without hard links or rename flags (exFAT and FAT, where users keep the images of USB floppy
# emulators), played by a stand-in that refuses link() and renameat2's flags (LD_PRELOAD): every
# written diskette is renamed there too. kovatool compare finds every diskette of the stack
# identical to its member of the set, and extract of the set gives the stack's images; a
# diskette changed and one taken away are reported, the others compared all the same.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" TRIO 3
shim=$KOVA_BIN_DIR/no_hard_links.so
[ -f "$shim" ] || e2e_fail "no stand-in library at $shim"
"$KOVATOOL" mkblank --format=1.44M "$E2E_WORK/blank.img" >/dev/null

# Writes the set onto a new stack in DIR, with ENV=VALUE... in kova's environment.
write_set_to() {
    local stack=$1 where=$1
    shift
    rm -f "$E2E_WORK/exit_code"
    make_stack "$stack" 4
    e2e_start "$E2E_WORK/set" "$@" -- --drive-a="$stack"
    e2e_wait_for "Choose the transfer type"
    e2e_keys Enter
    e2e_wait_for "You will need to have"
    e2e_expect_at 14 25 "  3 - 1.44 Mbyte"
    e2e_keys Enter
    for n in 1 2 3; do
        e2e_wait_for "The label on diskette #$n should appear exactly as follows:"
        e2e_wait_for "1.44 Mbyte diskette in drive [A]."
        e2e_expect_at 5 9 "Diskette $n"
        if [ "$n" = 1 ]; then
            e2e_row 4 -e | grep -qE $'\e\\[30m\e\\[47m *KOVA TEST SET' ||
                e2e_fail "$where: the label is not black on light grey: $(e2e_row 4 -e | cat -v)"
        fi
        e2e_keys Enter
        [ "$n" = 3 ] || e2e_wait_for "The label on diskette #$((n + 1))" 60
    done
    code=$(e2e_wait_exit 60)
    [ "$code" = 0 ] || e2e_fail "$where: exit code $code, expected 0"
    e2e_expect_given_back
    [ "$(e2e_row 0)" = "KOVA:  Transfer complete." ] || e2e_fail "$where: row 0: '$(e2e_row 0)'"
    [ -z "$(e2e_row 1)" ] || e2e_fail "$where: a reason line after a complete run: '$(e2e_row 1)'"
    tmux -L "$E2E_SOCKET" kill-session -t kova

    for n in 1 2 3; do
        expect_written "$stack/TRIO._0$n.img" "$E2E_WORK/disk-$n.img" "$n"
    done
    cmp -s "$stack/blank-004.img" "$E2E_WORK/blank.img" ||
        e2e_fail "$where: the fourth blank of the stack was written"
    [ "$(ls "$stack" | tr '\n' ' ')" = "TRIO._01.img TRIO._02.img TRIO._03.img blank-004.img " ] ||
        e2e_fail "$where: the stack holds $(ls "$stack" | tr '\n' ' ')"
}

write_set_to "$E2E_WORK/stack"

stack=$E2E_WORK/stack
compared=$("$KOVATOOL" compare "$E2E_WORK/set" "$stack") ||
    e2e_fail "compare of the set with the stack: exit code $?: $compared"
expected=""
for n in 1 2 3; do
    expected+="$stack/TRIO._0$n.img: identical to $E2E_WORK/set/TRIO._0$n (1.44M, 160 tracks)"$'\n'
done
expected+="kovatool compare: $E2E_WORK/set against $stack: 3 diskettes, 3 identical, 0 different, 0 missing"
[ "$compared" = "$expected" ] || e2e_fail "compare of the set with the stack said: $compared"
"$KOVATOOL" extract -q "$E2E_WORK/set" --directory "$E2E_WORK/extracted" ||
    e2e_fail "extract of the set: exit code $?"
for n in 1 2 3; do
    cmp -s "$E2E_WORK/extracted/TRIO._0$n.img" "$stack/TRIO._0$n.img" ||
        e2e_fail "the extracted image of diskette $n is not what kova wrote"
done
printf '\x55' | dd of="$stack/TRIO._02.img" bs=1 seek=1000000 conv=notrunc status=none
mv "$stack/TRIO._03.img" "$E2E_WORK/taken-away.img"
set +e
compared=$("$KOVATOOL" compare "$E2E_WORK/set" "$stack" 2>&1)
code=$?
set -e
[ "$code" = 4 ] || e2e_fail "compare with a diskette missing: exit code $code"
grep -qxF "$stack/TRIO._02.img: 1 of 160 tracks differs from $E2E_WORK/set/TRIO._02" <<<"$compared" &&
    grep -qxF "$stack/TRIO._03.img: missing, so not compared with $E2E_WORK/set/TRIO._03" <<<"$compared" &&
    grep -qF ": 3 diskettes, 1 identical, 1 different, 1 missing" <<<"$compared" ||
    e2e_fail "compare with a diskette changed and one missing said: $compared"
write_set_to "$E2E_WORK/no-links" LD_PRELOAD="$shim" \
    ASAN_OPTIONS="verify_asan_link_order=0:${ASAN_OPTIONS:-}"
echo "PASSED"
