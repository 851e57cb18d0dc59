#!/usr/bin/env bash
# Keys as terminals send them, byte for byte (send-keys -H), under the TERM values of tmux, GNU
# screen, xterm, the Linux console and the VT100: on the set overview, the media summary, the
# diskette prompt and a dialog, keypad Enter works as Enter, the cursor keys move the choice,
# keypad 2, Alt-x, Shift-F5 and the other keys no screen uses only beep, F5 prints the label,
# and a lone Esc ends the dialog at once. After SIGSEGV or SIGQUIT the terminal is given back with its keypad out of application
# mode.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
make_set "$E2E_WORK" KEYS 1
# A 720 Kbyte blank in a 1.44 Mbyte drive: the wrong diskette type, which a dialog reports.
mkdir "$E2E_WORK/stack"
mkfs.fat -C "$E2E_WORK/stack/a.img" 720 >/dev/null

keypad_enter=(1b 4f 4d)
keypad_2=(1b 4f 72)
alt_x=(1b 78)

send() {
    tmux -L "$E2E_SOCKET" send-keys -t kova -H "$@"
}
# The beeps kova has made so far in this terminal, as the test counts them.
beeps=0
bells_reach() {
    [ "$(e2e_bells)" -ge "$beeps" ]
}
# Sends the bytes of key WHAT and expects one beep and the screen as it was. A second beep that
# comes late is caught by the count at the end.
expect_beep() {
    local what=$1 before
    shift
    before=$(e2e_screen)
    beeps=$((beeps + 1))
    send "$@"
    e2e_until "$TERM_NOW, $WHERE: $what did not beep" bells_reach
    [ "$(e2e_bells)" = "$beeps" ] || e2e_fail "$TERM_NOW, $WHERE: $what beeped more than once"
    [ "$(e2e_screen)" = "$before" ] || e2e_fail "$TERM_NOW, $WHERE: $what changed the screen"
}
# Whether the overview's item TEXT on row ROW is the chosen one, in reverse (black on light grey,
# or reverse video on a monochrome screen).
chosen() {
    e2e_row "$1" -e | grep -qE $'(\e\\[30m\e\\[47m|\e\\[7m) '"$2"
}
keypad_flags() {
    tmux -L "$E2E_SOCKET" display-message -p -t kova '#{keypad_flag} #{keypad_cursor_flag}'
}

for TERM_NOW in tmux-256color screen xterm-256color linux vt100; do
    # The cursor keys in the mode kova puts the terminal in (none for the Linux console), and
    # F5 and Shift-F5 where the terminal has them.
    case $TERM_NOW in
        linux)
            down=(1b 5b 42) up=(1b 5b 41) f5=(1b 5b 5b 45) shift_f5=(1b 5b 32 38 7e)
            ;;
        vt100)
            down=(1b 4f 42) up=(1b 4f 41) f5=() shift_f5=()
            ;;
        *)
            down=(1b 4f 42) up=(1b 4f 41) f5=(1b 5b 31 35 7e) shift_f5=(1b 5b 31 35 3b 32 7e)
            ;;
    esac
    rm -f "$E2E_WORK/exit_code" "$E2E_WORK/output" "$E2E_WORK/labels.txt"
    e2e_start "$E2E_WORK/set" TERM=$TERM_NOW -- --drive-a="$E2E_WORK/stack" --type-a=1.44M \
        --printer="$E2E_WORK/labels.txt"
    e2e_wait_for "Choose the transfer type"
    e2e_record_output
    beeps=0

    WHERE="the set overview"
    expect_beep "keypad 2" "${keypad_2[@]}"
    expect_beep "keypad 5" 1b 4f 75
    expect_beep "Alt-x" "${alt_x[@]}"
    expect_beep "Ctrl-\\" 1c
    expect_beep "Ctrl-Space" 00
    if ((${#shift_f5[@]})); then
        expect_beep "Shift-F5" "${shift_f5[@]}"
    fi
    if [ "$TERM_NOW" != linux ] && [ "$TERM_NOW" != vt100 ]; then
        expect_beep "Ctrl-Up" 1b 5b 31 3b 35 41
        expect_beep "Shift-Up" 1b 5b 31 3b 32 41
        expect_beep "Alt-Left" 1b 5b 31 3b 33 44
    fi
    chosen 14 "All diskettes" || e2e_fail "$TERM_NOW: all diskettes are not chosen at first"
    send "${down[@]}"
    e2e_until "$TERM_NOW: Down did not move the choice" chosen 15 "Selected diskettes"
    send "${up[@]}"
    e2e_until "$TERM_NOW: Up did not move the choice back" chosen 14 "All diskettes"
    [ "$(e2e_bells)" = "$beeps" ] || e2e_fail "$TERM_NOW: the cursor keys beeped"
    send "${keypad_enter[@]}"
    e2e_wait_for "You will need to have"

    WHERE="the media summary"
    expect_beep "keypad 2" "${keypad_2[@]}"
    send "${keypad_enter[@]}"
    e2e_wait_for "The label on diskette #1 should appear exactly as follows:"

    WHERE="the diskette prompt"
    expect_beep "keypad 2" "${keypad_2[@]}"
    expect_beep "Alt-x" "${alt_x[@]}"
    if ((${#f5[@]})); then
        expect_beep "Shift-F5" "${shift_f5[@]}"
        [ ! -s "$E2E_WORK/labels.txt" ] || e2e_fail "$TERM_NOW: Shift-F5 printed the label"
        send "${f5[@]}"
        e2e_until "$TERM_NOW: F5 printed no label" grep -q "KOVA TEST SET" "$E2E_WORK/labels.txt"
    fi
    send "${keypad_enter[@]}"
    e2e_wait_for "An incorrect diskette type is in the target drive."

    WHERE="a dialog"
    expect_beep "keypad 2" "${keypad_2[@]}"
    expect_beep "Alt-x" "${alt_x[@]}"
    ((${#shift_f5[@]} == 0)) || expect_beep "Shift-F5" "${shift_f5[@]}"
    e2e_keys Escape
    code=$(e2e_wait_exit)
    [ "$code" = 1 ] || e2e_fail "$TERM_NOW: exit code $code after Esc, expected 1"
    e2e_expect_given_back
    [ "$(keypad_flags)" = "0 0" ] || e2e_fail "$TERM_NOW: keypad left in application mode"
    [ "$(e2e_row 0)" = "KOVA:  Transfer incomplete." ] || e2e_fail "$TERM_NOW: '$(e2e_row 0)'"
    # Everything kova wrote is in the file once its last line is: no key beeped twice.
    e2e_until "$TERM_NOW: the final message was not recorded" \
        grep -q "Transfer incomplete" "$E2E_WORK/output"
    [ "$(e2e_bells)" = "$beeps" ] || e2e_fail "$TERM_NOW: $(e2e_bells) beeps, expected $beeps"
    tmux -L "$E2E_SOCKET" kill-session -t kova
done

# A fatal signal: the terminal is given back, keypad included, before the process ends. The
# sanitizers would catch SIGSEGV themselves.
for signal in SEGV QUIT; do
    rm -f "$E2E_WORK/exit_code"
    e2e_start "$E2E_WORK/set" TERM=xterm-256color ASAN_OPTIONS=handle_segv=0 -- \
        --drive-a="$E2E_WORK/stack"
    e2e_wait_for "Choose the transfer type"
    [ "$(keypad_flags)" = "1 1" ] || e2e_fail "the keypad is not in application mode: $(keypad_flags)"
    kill -s "$signal" "$(cat "$E2E_WORK/pid")"
    code=$(e2e_wait_exit)
    [ "$code" = $((128 + $(kill -l "$signal"))) ] || e2e_fail "SIG$signal: exit code $code"
    e2e_expect_given_back
    [ "$(keypad_flags)" = "0 0" ] || e2e_fail "SIG$signal: keypad left in application mode"
    tmux -L "$E2E_SOCKET" kill-session -t kova
done
echo "PASSED"
