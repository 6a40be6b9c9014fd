# Helpers the recipes share. Sourced, never run.

# fetch_npm_package <name> <version> <dest>: unpacks the registry tarball of one
# package (its "package/" folder) into <dest>, without its dependency tree and
# without running any of its scripts.
fetch_npm_package() {
    local name="$1" version="$2" dest="$3" tarball
    mkdir -p "$dest"
    tarball="$(cd "$dest" && npm pack --silent --ignore-scripts "$name@$version" | tail -n 1)"
    tar -xzf "$dest/$tarball" -C "$dest"
    rm -f "$dest/$tarball"
}

die() {
    echo "tolvane-deps: $*" >&2
    exit 1
}
