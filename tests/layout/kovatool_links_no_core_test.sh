#!/usr/bin/env bash
# kovatool holds no object of the program's core: no global function or data that the core
# library defines is defined in the kovatool binary.
#
#   kovatool_links_no_core_test.sh LIBKOVA_CORE KOVATOOL
set -euo pipefail

core=${1:?usage: kovatool_links_no_core_test.sh LIBKOVA_CORE KOVATOOL}
tool=${2:?usage: kovatool_links_no_core_test.sh LIBKOVA_CORE KOVATOOL}

# Global code and data only: inline functions and template instances are weak in every object
# that uses them and say nothing of which objects were linked.
strong_symbols() {
    nm --defined-only "$1" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u
}
core_symbols=$(strong_symbols "$core")
tool_symbols=$(strong_symbols "$tool")
[ "$(wc -l <<<"$core_symbols")" -gt 50 ] || { echo "FAILED: no symbols read from $core" >&2; exit 1; }
grep -q ArchiveHeader <<<"$tool_symbols" || { echo "FAILED: no symbols read from $tool" >&2; exit 1; }

shared=$(comm -12 <(echo "$core_symbols") <(echo "$tool_symbols"))
if [ -n "$shared" ]; then
    echo "FAILED: kovatool holds code of the program's core:" >&2
    c++filt <<<"$shared" >&2
    exit 1
fi
echo "kovatool holds none of the $(wc -l <<<"$core_symbols") symbols of the core"
