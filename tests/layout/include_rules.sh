#!/usr/bin/env bash
# The include rules of the layers. Every file under SRC_DIR includes only headers of its own
# layer and of the layers it builds on, and no header outside run/ includes one of run/: headers
# forward-declare `struct Kova;`. Prints one line per broken rule and exits 1 when there is any.
# A file's layer is its folder's.
#
#   include_rules.sh SRC_DIR
set -euo pipefail

src=${1:?usage: include_rules.sh SRC_DIR}

# What each layer may include besides itself, lowest layer first.
declare -A builds_on=(
    [platform]=""
    [linux]="platform"
    [format]="platform"
    [screen]="platform"
    [run]="platform format screen"
    [services]="platform format screen run"
    [ui]="platform format screen run services"
    [frame]="platform format screen run services ui"
    [tools]="platform linux format"
    [main]="platform linux format screen run services ui frame"
)

# Sets `layer` to the layer of a path relative to SRC_DIR; empty for a path in none.
layer_of() {
    case $1 in
        platform/linux/*) layer=linux ;;
        platform/*) layer=platform ;;
        format/* | screen/* | run/* | services/* | ui/* | frame/* | tools/*) layer=${1%%/*} ;;
        main.cpp) layer=main ;;
        *) layer="" ;;
    esac
}

broken=0
fail() {
    echo "$1"
    broken=1
}

cd "$src"
while IFS= read -r -d '' path; do
    layer_of "$path"
    [ -n "$layer" ] || fail "$path: in no layer; give its folder a place in the layers"
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%P\0' | sort -z)

# One line per include: path:included.
while IFS=: read -r path included; do
    layer_of "$path"
    own=$layer
    [ -n "$own" ] || continue
    if [ ! -f "$included" ]; then
        fail "$path: includes \"$included\", which is not under src/"
        continue
    fi
    layer_of "$included"
    if [[ $path == *.h && $own != run && $layer == run ]]; then
        fail "$path: a header includes \"$included\" of the run; forward-declare struct Kova"
    elif [ "$layer" != "$own" ] && [[ " ${builds_on[$own]} " != *" $layer "* ]]; then
        fail "$path ($own): includes \"$included\" ($layer), which $own does not build on"
    fi
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%P\0' | sort -z |
    xargs -0 -r grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    sed 's/^\([^:]*\):[^"]*"\([^"]*\)".*/\1:\2/')

exit $broken
