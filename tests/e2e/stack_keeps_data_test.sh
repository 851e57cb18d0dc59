#!/usr/bin/env bash
# A stack that holds a diskette written before, a link to an image outside the stack, a FIFO and
# two blanks made by mkfs.fat: a set of two is written onto the two blanks only, which then carry
# the set's names; the written diskette and the link's target are byte for byte as they were. A
# second run on the same stack finds no blank left and says so, writing nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" PAIR 2
stack=$E2E_WORK/stack
mkdir "$stack" "$E2E_WORK/outside"
make_disk "$stack/a-written-before.img" 7
mkfs.fat -C "$E2E_WORK/outside/target.img" 1440 >/dev/null
ln -s "$E2E_WORK/outside/target.img" "$stack/b-link.img"
mkfifo "$stack/c-fifo.img"
mkfs.fat -C -n BLANK "$stack/d-blank.img" 1440 >/dev/null
mkfs.fat -C -f 1 "$stack/e-blank.img" 1440 >/dev/null
cp "$stack/a-written-before.img" "$E2E_WORK/written-before.img"
cp "$E2E_WORK/outside/target.img" "$E2E_WORK/target-before.img"

e2e_start "$E2E_WORK/set" -- --drive-a="$stack"
to_first_prompt
e2e_keys Enter
e2e_wait_for "The label on diskette #2 should appear exactly as follows:" 60
e2e_keys Enter
code=$(e2e_wait_exit 60)
[ "$code" = 0 ] || e2e_fail "exit code $code, expected 0"
[ "$(e2e_row 0)" = "KOVA:  Transfer complete." ] || e2e_fail "row 0: '$(e2e_row 0)'"

expect_written "$stack/PAIR._01.img" "$E2E_WORK/disk-1.img" 1
expect_written "$stack/PAIR._02.img" "$E2E_WORK/disk-2.img" 2
cmp -s "$stack/a-written-before.img" "$E2E_WORK/written-before.img" ||
    e2e_fail "the diskette written before was written over"
cmp -s "$E2E_WORK/outside/target.img" "$E2E_WORK/target-before.img" ||
    e2e_fail "the image outside the stack was written through the link"
[ -L "$stack/b-link.img" ] && [ -p "$stack/c-fifo.img" ] || e2e_fail "the link or the FIFO is gone"
listing=$(ls "$stack" | tr '\n' ' ')
[ "$listing" = "PAIR._01.img PAIR._02.img a-written-before.img b-link.img c-fifo.img " ] ||
    e2e_fail "the stack holds: $listing"
tmux -L "$E2E_SOCKET" kill-session -t kova

# The same run again: nothing on the stack is blank any more.
rm -f "$E2E_WORK/exit_code"
e2e_start "$E2E_WORK/set" -- --drive-a="$stack"
to_first_prompt
e2e_keys Enter
code=$(e2e_wait_exit)
[ "$code" = 1 ] || e2e_fail "second run: exit code $code, expected 1"
[ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "second run: row 0: '$(e2e_row 0)'"
reason=$(e2e_screen -J | sed -n 2p)
[ "$reason" = "kova: drive A: is empty: no blank diskette image is left in the stack $stack (kovatool mkblank --count=N --directory=$stack makes more)" ] ||
    e2e_fail "second run: the reason line is '$reason'"
expect_written "$stack/PAIR._01.img" "$E2E_WORK/disk-1.img" 1
expect_written "$stack/PAIR._02.img" "$E2E_WORK/disk-2.img" 2
echo "PASSED"
