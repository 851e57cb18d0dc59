#!/usr/bin/env bash
# The include check passes the tree as it stands and catches each kind of broken rule: a copy of
# src/ gets one bad line at a time, and the check must fail naming it.
#
#   include_rules_test.sh SRC_DIR
set -euo pipefail

src=${1:?usage: include_rules_test.sh SRC_DIR}
check="$(dirname "$0")/include_rules.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$src" || { echo "FAILED: the tree as it stands breaks the rules" >&2; exit 1; }

# file | line appended to it | what the check must say
cases=(
    'format/media.h|#include "ui/set_screen.h"|format/media.h (format): includes "ui/set_screen.h" (ui)'
    'format/checksum.cpp|#include "run/archive_state.h"|format/checksum.cpp (format): includes "run/archive_state.h" (run)'
    'format/fat_area.cpp|#include "services/invalidate.h"|format/fat_area.cpp (format): includes "services/invalidate.h" (services)'
    'services/identify.cpp|#include "ui/diskette_prompt.h"|services/identify.cpp (services): includes "ui/diskette_prompt.h" (ui)'
    'screen/dialogs.h|#include "run/kova.h"|screen/dialogs.h: a header includes "run/kova.h" of the run'
    'services/track_stream.h|#include "run/archive_state.h"|services/track_stream.h: a header includes "run/archive_state.h" of the run'
    'screen/screen.cpp|#include "ui/set_screen.h"|screen/screen.cpp (screen): includes "ui/set_screen.h" (ui)'
    'screen/dialogs.cpp|#include "run/kova.h"|screen/dialogs.cpp (screen): includes "run/kova.h" (run)'
    'screen/screen.cpp|#include "format/checksum.h"|screen/screen.cpp (screen): includes "format/checksum.h" (format)'
    'run/kova.cpp|#include "ui/set_screen.h"|run/kova.cpp (run): includes "ui/set_screen.h" (ui)'
    'run/frame_state.h|#include "services/track_stream.h"|run/frame_state.h (run): includes "services/track_stream.h" (services)'
    'services/transfer.cpp|#include "frame/finish.h"|services/transfer.cpp (services): includes "frame/finish.h" (frame)'
    'platform/drive.h|#include "platform/linux/terminal.h"|platform/drive.h (platform): includes "platform/linux/terminal.h" (linux)'
    'platform/linux/terminal.cpp|#include "screen/screen.h"|platform/linux/terminal.cpp (linux): includes "screen/screen.h" (screen)'
    'tools/utf8.cpp|#include "services/identify.h"|tools/utf8.cpp (tools): includes "services/identify.h" (services)'
    'tools/utf8.cpp|#include "run/kova.h"|tools/utf8.cpp (tools): includes "run/kova.h" (run)'
    'ui/drive_rules.cpp|#include "ui/missing.h"|ui/drive_rules.cpp: includes "ui/missing.h", which is not under src/'
)
for entry in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$entry"
    rm -rf "$work/src"
    cp -r "$src" "$work/src"
    echo "$line" >>"$work/src/$file"
    if output=$("$check" "$work/src"); then
        echo "FAILED: passed with $line in $file" >&2
        exit 1
    fi
    [[ $output == *"$expected"* ]] || {
        echo "FAILED: for $line in $file it said: $output" >&2
        exit 1
    }
done

# A folder the layers do not know.
rm -rf "$work/src"
cp -r "$src" "$work/src"
mkdir "$work/src/extra"
echo '#pragma once' >"$work/src/extra/helper.h"
output=$("$check" "$work/src") && {
    echo "FAILED: passed a folder in no layer" >&2
    exit 1
}
[[ $output == *"extra/helper.h: in no layer"* ]] || {
    echo "FAILED: it said: $output" >&2
    exit 1
}
echo "include check: ${#cases[@]} broken rules caught"
