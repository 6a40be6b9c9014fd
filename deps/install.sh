#!/usr/bin/env bash
# Installs the pinned dependencies that Debian's archive lacks (sqlite-vec,
# ONNX Runtime, llama.cpp) into a cache prefix keyed by the pins and the
# recipes, and prints the prefix, alone, on standard output; progress goes to
# standard error.
#
# Each component is built in a scratch folder into a staging folder, merged
# into the prefix and only then stamped, so a component whose run was
# interrupted is redone next time. With every stamp present this returns at once.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
components=(sqlite_vec onnxruntime llama_cpp)
key="$(cat "$here/pins.env" "$here/install.sh" "$here"/recipes/*.sh | sha256sum | cut -c1-16)"
prefix="${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-deps/$key"

all_stamped() {
    local component
    for component in "${components[@]}"; do
        [ -f "$prefix/.stamps/$component" ] || return 1
    done
}

if all_stamped; then
    echo "$prefix"
    exit 0
fi

exec 3>&1 1>&2
mkdir -p "$prefix/.stamps"
# Two set-up runs at once share the work instead of interleaving it.
exec 9>"$prefix/.lock"
flock 9

set -a
. "$here/pins.env"
set +a

work=""
trap '[ -z "$work" ] || rm -rf "$work"' EXIT
for component in "${components[@]}"; do
    [ -f "$prefix/.stamps/$component" ] && continue
    echo "tolvane-deps: installing $component into $prefix"
    started=$SECONDS
    work="$(mktemp -d "${TMPDIR:-/tmp}/tolvane-deps-$component.XXXXXX")"
    bash "$here/recipes/$component.sh" "$work" "$work/stage"
    # Files are replaced, not overwritten in place: a library may be mapped by a running program.
    cp -a --remove-destination "$work/stage/." "$prefix/"
    rm -rf "$work"
    work=""
    date -u +%FT%TZ >"$prefix/.stamps/$component"
    echo "tolvane-deps: $component done in $((SECONDS - started)) s"
done

echo "$prefix" >&3
