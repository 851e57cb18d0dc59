#!/usr/bin/env bash
# Bytes the locale cannot decode, as xterm sends Alt and a key with eight-bit input (Alt-i as
# E9h) or as a terminal of another encoding sends its letters, never end the run: under LC_ALL=C
# and C.UTF-8, E9h, FFh FFh FFh, E9h 41h and C3h A9h each beep on the set overview, once for
# each key the table gives (C: a byte with the high bit set is Alt and the key of its low seven
# bits where that is a letter or a digit, else a key no screen uses; UTF-8: one key for each bad
# sequence, the byte that broke it off read as itself), and the key after a bad byte arrives:
# E9h and Down move the choice. The run then goes on to the media summary with Enter and ends
# with Esc as ever, with no line saying that the input ended.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" BYTES 1
mkdir "$E2E_WORK/stack"

chosen() {
    e2e_row "$1" -e | grep -qE $'(\e\\[30m\e\\[47m|\e\\[7m) '"$2"
}
beeps=0
bells_reach() {
    [ "$(e2e_bells)" -ge "$beeps" ]
}
# Sends the bytes HEX... and expects EXPECTED more beeps, and kova still running.
expect_beeps() {
    local expected=$1
    shift
    beeps=$((beeps + expected))
    e2e_send_taken "$@"
    e2e_until "$LOCALE_NOW: $* gave $(e2e_bells) beeps in all, expected $beeps" bells_reach
    [ ! -f "$E2E_WORK/exit_code" ] || e2e_fail "$LOCALE_NOW: $* ended the run"
}

# locale | beeps for: e9 | ff ff ff | e9 41 | c3 a9
for row in "C 1 3 2 2" "C.UTF-8 1 3 2 1"; do
    read -r LOCALE_NOW e9 ffffff e941 c3a9 <<<"$row"
    rm -f "$E2E_WORK/exit_code" "$E2E_WORK/output"
    e2e_start "$E2E_WORK/set" LC_ALL="$LOCALE_NOW" LANG="$LOCALE_NOW" -- \
        --drive-a="$E2E_WORK/stack" --type-a=1.44M
    e2e_wait_for "Choose the transfer type"
    e2e_record_output
    beeps=0
    # Each case three times over: the old reader ended the input after three such reads.
    for round in 1 2 3; do
        expect_beeps "$e9" e9
        expect_beeps "$ffffff" ff ff ff
        expect_beeps "$e941" e9 41
        expect_beeps "$c3a9" c3 a9
    done
    chosen 14 "All diskettes" || e2e_fail "$LOCALE_NOW: the choice moved"
    expect_beeps 1 e9 1b 5b 42
    e2e_until "$LOCALE_NOW: Down after E9h did not move the choice" chosen 15 "Selected diskettes"
    e2e_send_taken 1b 5b 41 0d
    e2e_wait_for "You will need to have"
    e2e_keys Escape
    code=$(e2e_wait_exit)
    [ "$code" = 1 ] || e2e_fail "$LOCALE_NOW: exit code $code after Esc, expected 1"
    e2e_expect_given_back
    [ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "$LOCALE_NOW: row 0 '$(e2e_row 0)'"
    [ -z "$(e2e_row 1)" ] || e2e_fail "$LOCALE_NOW: a reason line: '$(e2e_row 1)'"
    e2e_until "$LOCALE_NOW: the final message was not recorded" \
        grep -q "Transfer incomplete" "$E2E_WORK/output"
    [ "$(e2e_bells)" = "$beeps" ] || e2e_fail "$LOCALE_NOW: $(e2e_bells) beeps, expected $beeps"
    tmux -L "$E2E_SOCKET" kill-session -t kova
done
echo "PASSED"
