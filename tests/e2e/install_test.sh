#!/usr/bin/env bash
# What a packager's `cmake --install` puts in place: both programs, both manual pages (man
# renders them, and they name every option of the programs' --help and every exit code), and
# bash completions that complete.
source "$(dirname "$0")/lib.sh"
command -v man >/dev/null || e2e_skip "man is not installed"
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/kova-install.XXXXXX")
trap 'rm -rf "$E2E_WORK"' EXIT
build=$(cd "${KOVA_BIN_DIR:?}/.." && pwd)
prefix=$E2E_WORK/prefix
cmake --install "$build" --prefix "$prefix" >"$E2E_WORK/install.log" ||
    e2e_fail "cmake --install failed: $(cat "$E2E_WORK/install.log")"
for file in bin/kova bin/kovatool share/man/man1/kova.1 share/man/man1/kovatool.1 \
    share/bash-completion/completions/kova share/bash-completion/completions/kovatool; do
    [ -f "$prefix/$file" ] || e2e_fail "$file was not installed"
done
[ -x "$prefix/bin/kovatool" ] && [ -x "$prefix/bin/kova" ] || e2e_fail "the programs are not executable"
"$prefix/bin/kovatool" --version | grep -q '^kovatool ' || e2e_fail "the installed kovatool does not run"
"$prefix/bin/kova" --version | grep -q '^kova ' || e2e_fail "the installed kova does not run"

# Rendered as a reader sees them, wide enough that no option is broken across lines.
render() {
    LC_ALL=C MANWIDTH=250 MAN_KEEP_FORMATTING= man -l "$1" 2>"$E2E_WORK/man.err" | col -b
    [ ! -s "$E2E_WORK/man.err" ] || e2e_fail "man -l $1: $(cat "$E2E_WORK/man.err")"
}
kova_page=$(render "$prefix/share/man/man1/kova.1")
kovatool_page=$(render "$prefix/share/man/man1/kovatool.1")
[[ $kova_page == *"EXIT STATUS"* && $kovatool_page == *"EXIT STATUS"* ]] || e2e_fail "no EXIT STATUS"
for option in $("$prefix/bin/kova" --help | grep -o -- '--[a-z][a-z-]*' | sort -u) /L /LO /D: /F:; do
    [[ $kova_page == *"$option"* ]] || e2e_fail "kova.1 does not name $option"
done
for command in pack extract verify compare info mkblank read write; do
    for option in $("$prefix/bin/kovatool" "$command" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        [[ $kovatool_page == *"$option"* ]] || e2e_fail "kovatool.1 does not name $command $option"
    done
    [[ $kovatool_page == *"kovatool $command"* ]] || e2e_fail "kovatool.1 lacks the command $command"
done
for code in 0 1 2 3 4; do
    grep -q "^ *$code *[a-z]" <<<"$("$prefix/bin/kovatool" --help)" || e2e_fail "--help lacks exit code $code"
    grep -Eq "^ {7}$code( |$)" <<<"$kovatool_page" || e2e_fail "kovatool.1 lacks exit code $code"
done
for code in 0 1 2; do
    grep -Eq "^ {7}$code( |$)" <<<"$kova_page" || e2e_fail "kova.1 lacks exit code $code"
done

# The completions, as bash runs them at a Tab.
complete_words() {
    local script=$1 function=$2
    shift 2
    bash -c "source '$script'; COMP_WORDS=(\"\$@\"); COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1));
             $function; printf '%s\n' \"\${COMPREPLY[@]}\"" completion "$@"
}
# Whether the completion of WORDS... offers WANTED. The words are taken whole before they are
# looked at: grep -q ending the pipe early would cut the completion off with SIGPIPE.
offers() {
    local wanted=$1 words
    shift
    words=$(complete_words "$@")
    grep -qx -- "$wanted" <<<"$words"
}
completions=$prefix/share/bash-completion/completions
[ "$(complete_words "$completions/kovatool" _kovatool kovatool ve)" = verify ] ||
    e2e_fail "kovatool ve<Tab>"
offers 1.44M "$completions/kovatool" _kovatool kovatool mkblank --format "" ||
    e2e_fail "kovatool mkblank --format <Tab>"
offers --strict "$completions/kovatool" _kovatool kovatool extract --st ||
    e2e_fail "kovatool extract --st<Tab>"
offers --retries "$completions/kovatool" _kovatool kovatool compare --re ||
    e2e_fail "kovatool compare --re<Tab>"
offers write "$completions/kovatool" _kovatool kovatool wr ||
    e2e_fail "kovatool wr<Tab>"
[ "$(complete_words "$completions/kovatool" _kovatool kovatool read --map | tr '\n' ' ')" = "--map --map-view " ] ||
    e2e_fail "kovatool read --map<Tab>"
# Every option of every command's --help completes.
for command in pack extract verify compare info mkblank read write; do
    offered=$(complete_words "$completions/kovatool" _kovatool kovatool "$command" --)
    for option in $("$prefix/bin/kovatool" "$command" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -qx -- "$option" <<<"$offered" || e2e_fail "kovatool $command: $option does not complete"
    done
done
offers 1.2M "$completions/kova" _kova kova --type-a = 1. ||
    e2e_fail "kova --type-a=1.<Tab>"
offers 720K "$completions/kova" _kova kova --type-b 7 ||
    e2e_fail "kova --type-b 7<Tab>"
offers /LO "$completions/kova" _kova kova /L || e2e_fail "kova /L<Tab>"
echo "PASSED"
