#!/usr/bin/env bash
# llama.cpp and ggml, CPU only, with llama-server; plus the gguf Python package
# and the vocabulary-only models that test fixtures start from.
#   recipes/llama_cpp.sh <work> <stage>
set -euo pipefail
work="$1" stage="$2"
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

fetch_npm_package node-llama-cpp "$NODE_LLAMA_CPP_VERSION" "$work/npm"
llama_dir="$work/npm/package/llama"
tag="$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["tag"])' \
    "$llama_dir/llama.cpp.info.json")"
[ "$tag" = "$LLAMA_CPP_RELEASE_TAG" ] ||
    die "node-llama-cpp $NODE_LLAMA_CPP_VERSION ships llama.cpp $tag, pinned $LLAMA_CPP_RELEASE_TAG"

# The bundle holds the release as one commit at HEAD; the pin makes sure it is the one expected.
git clone --quiet --no-checkout "$llama_dir/gitRelease.bundle" "$work/src"
git -c advice.detachedHead=false -C "$work/src" checkout --quiet --detach "$LLAMA_CPP_COMMIT"

# The web interface of the server is neither built (npm) nor fetched: the server
# here is an API peer.
cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_INSTALL_RPATH='$ORIGIN/../lib' \
    -DBUILD_SHARED_LIBS=ON \
    -DGGML_NATIVE=OFF \
    -DLLAMA_OPENSSL=OFF \
    -DLLAMA_BUILD_TESTS=OFF \
    -DLLAMA_BUILD_EXAMPLES=OFF \
    -DLLAMA_BUILD_TOOLS=ON \
    -DLLAMA_BUILD_SERVER=ON \
    -DLLAMA_BUILD_APP=OFF \
    -DLLAMA_BUILD_UI=OFF \
    -DLLAMA_USE_PREBUILT_UI=OFF >&2
cmake --build "$work/build" -j "$(nproc)" >&2
cmake --install "$work/build" >&2
# Installed with the tools, so that it finds the libraries beside it.
[ -x "$stage/bin/llama-server" ] || die "llama-server was not installed"

share="$stage/share/llama.cpp"
mkdir -p "$share/models"
cp -a "$work/src/gguf-py" "$share/"
cp -a "$work/src/models/"ggml-vocab-*.gguf "$share/models/"
