#!/usr/bin/env bash
# Every test that the list of slow tests names exists and carries the label: a test renamed
# without its line in the list would otherwise drop out of the label silently.
#
#   slow_labels_test.sh CTEST SLOW_TESTS_CMAKE       (run in the build's tests folder)
set -euo pipefail

ctest=${1:?usage: slow_labels_test.sh CTEST SLOW_TESTS_CMAKE}
list=${2:?usage: slow_labels_test.sh CTEST SLOW_TESTS_CMAKE}

labelled=$("$ctest" -N -L slow | sed -n 's/^ *Test *#[0-9]*: //p')
named=$(sed -n 's/^    \([A-Za-z][^ ]*\)$/\1/p' "$list")
[ -n "$named" ] || { echo "FAILED: no test names read from $list" >&2; exit 1; }
missing=$(comm -23 <(sort <<<"$named") <(sort <<<"$labelled"))
if [ -n "$missing" ]; then
    echo "FAILED: named in $list but no test of that name:" >&2
    echo "$missing" >&2
    exit 1
fi
echo "$(wc -l <<<"$labelled") tests labelled slow"
