#!/usr/bin/env bash
# kovatool in pipes, as the tools beside it are used: - for standard input and output, info and
# verify --json read by a JSON parser (jq), --version, and inputs that are no regular files
# refused at once instead of waiting.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
command -v jq >/dev/null || e2e_skip "jq is not installed"
cd "$E2E_WORK"
make_disk image.img 1
printf 'Pipe test\nDiskette 1\n' >label.txt
"$KOVATOOL" pack -q -o A._01 --description "Pipes" --label label.txt image.img

"$KOVATOOL" extract -q A._01 -o - | cmp - image.img || e2e_fail "extract -o - is not the image"
cat A._01 | "$KOVATOOL" extract - -o from-pipe.img >/dev/null 2>&1 ||
    e2e_fail "extract of an archive from a pipe failed"
cmp from-pipe.img image.img || e2e_fail "extract from a pipe is not the image"
cat image.img | "$KOVATOOL" pack -q -o B._01 - || e2e_fail "pack of an image from a pipe failed"
[ -z "$("$KOVATOOL" verify -q B._01 2>&1)" ] || e2e_fail "verify -q said something of a good archive"
"$KOVATOOL" verify B._01 >/dev/null || e2e_fail "the packed archive from a pipe does not verify"
# Read whole before grep looks: grep -q leaving early would cut verify off with SIGPIPE.
verified=$("$KOVATOOL" pack -o - image.img 2>/dev/null | "$KOVATOOL" verify -)
grep -qx -- "-: OK" <<<"$verified" || e2e_fail "pack -o - | verify - is not OK"
"$KOVATOOL" mkblank -q --format 720K - | cmp - <("$KOVATOOL" mkblank -q --format 720K b.img; cat b.img) ||
    e2e_fail "mkblank - is not the blank"

# The JSON a parser reads back.
"$KOVATOOL" info --json A._01 >info.json || e2e_fail "info --json failed"
[ "$(jq -r '.files[0].data.description' info.json)" = "Pipes" ] || e2e_fail "info --json: $(cat info.json)"
[ "$(jq -r '.files[0].data.label_text' info.json)" = "$(printf 'Pipe test\nDiskette 1')" ] ||
    e2e_fail "info --json label text: $(cat info.json)"
[ "$(jq -r '.files[0].data.media_name' info.json)" = "1.44 Mbyte" ] || e2e_fail "media name: $(cat info.json)"
[ "$(jq -r '.files[0].size' info.json)" = "$(stat -c %s A._01)" ] || e2e_fail "size: $(cat info.json)"
[ "$(jq -r '.good' info.json)" = "true" ] || e2e_fail "info --json good: $(cat info.json)"
printf 'KOVA' >short._01
"$KOVATOOL" info --json short._01 missing._01 >info2.json 2>/dev/null && e2e_fail "info of bad files succeeded"
jq -e '.files[1].error | test("cannot open")' info2.json >/dev/null || e2e_fail "info --json error: $(cat info2.json)"
"$KOVATOOL" verify --json A._01 B._01 | jq -e '.good and .files_checked == 2' >/dev/null ||
    e2e_fail "verify --json"

version=$("$KOVATOOL" --version)
[[ $version =~ ^kovatool\ [0-9]+(\.[0-9]+)+$ ]] || e2e_fail "--version: '$version'"

# A FIFO that nothing writes to, a device and a terminal are refused at once.
mkfifo fifo
for command in "verify fifo" "info fifo" "extract fifo -o x.img" "pack -o C._01 fifo"; do
    set +e
    # shellcheck disable=SC2086
    output=$(timeout 5 "$KOVATOOL" $command 2>&1)
    code=$?
    set -e
    [ $code = 4 ] || e2e_fail "kovatool $command: exit code $code, expected 4 ($output)"
    [[ $output == *"fifo: is a FIFO, not a regular file"* ]] || e2e_fail "kovatool $command: $output"
done
set +e
output=$(timeout 5 "$KOVATOOL" verify /dev/zero 2>&1)
code=$?
set -e
[ $code = 4 ] && [[ $output == *"/dev/zero: is a device, not a regular file"* ]] ||
    e2e_fail "verify /dev/zero: $code $output"
# A full disk behind standard output: the reason, as the system gives it.
set +e
output=$("$KOVATOOL" extract A._01 -o - 2>&1 >/dev/full)
code=$?
set -e
[ $code = 4 ] && [ "$output" = "kovatool extract: -: cannot write to standard output: No space left on device" ] ||
    e2e_fail "extract to /dev/full: $code $output"
echo "PASSED"
