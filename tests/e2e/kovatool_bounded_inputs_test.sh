#!/usr/bin/env bash
# kovatool reads no input beyond what it can use: a 3 Gbyte sparse file given as an image, and
# /dev/zero given as an image or an archive on standard input, are refused with exit code 3 and a
# line that says why, in bounded memory (under ulimit -v 500000, where the sanitizers allow a
# limit), whatever the command: compare, pack, a label text, verify, info, extract.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sets.sh"
e2e_init
sets_init
cd "$E2E_WORK"
truncate -s 3G huge.img
"$KOVATOOL" mkblank -q --format 1.44M disk.img
"$KOVATOOL" pack -q -o A._01 disk.img
# The sanitizers reserve terabytes of address space and cannot run under a memory limit.
limit="ulimit -v 500000"
if grep -q libasan <<<"$(ldd "$KOVATOOL")"; then
    limit=":"
fi

# Runs kovatool with `$@` (standard input as the caller redirects it) and expects exit code 3
# and MESSAGE as its error.
expect_refused() {
    local message=$1 code
    shift
    set +e
    (eval "$limit" && exec timeout 60 "$KOVATOOL" "$@" >out.txt 2>err.txt)
    code=$?
    set -e
    [ "$code" = 3 ] || e2e_fail "kovatool $*: exit code $code, expected 3: $(cat err.txt)"
    [ "$(cat err.txt)" = "$message" ] || e2e_fail "kovatool $*: '$(cat err.txt)'"
}
sizes="is not the size of a diskette image (160K, 180K, 320K, 360K, 720K, 1.2M, 1.44M)"
huge="huge.img: 3221225472 bytes $sizes"
expect_refused "kovatool compare: $huge" compare A._01 huge.img
expect_refused "kovatool pack: $huge" pack -o P._01 huge.img
expect_refused "kovatool pack: huge.img: 3221225472 bytes, too long for a label text (at most 720 characters)" \
    pack -o P._01 --label huge.img disk.img
stream="-: more than 1474560 bytes $sizes"
expect_refused "kovatool compare: $stream" compare A._01 - </dev/zero
expect_refused "kovatool pack: $stream" pack -o P._01 - </dev/zero
archive="-: more than 67108864 bytes, more than any archive file holds"
expect_refused "kovatool compare: $archive" compare - disk.img </dev/zero
expect_refused "kovatool verify: $archive" verify - </dev/zero
expect_refused "kovatool info: $archive" info - </dev/zero
expect_refused "kovatool extract: $archive" extract - -o out.img </dev/zero
[ ! -e P._01 ] && [ ! -e out.img ] || e2e_fail "a refused command made a file"
echo "PASSED"
