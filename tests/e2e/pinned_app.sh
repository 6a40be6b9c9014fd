#!/usr/bin/env bash
# Builds the application as the run command's set-up does: given the detector sizes and
# digests of the stand-in model store it makes beside it, so that the figure-count card offers
# the download and the download verifies. The test build itself is given none.
#   pinned_app.sh <repository> <folder> <dependency prefix> <build type>
set -euo pipefail
root="$1"
folder="$2"
deps="$3"
build_type="$4"
pins="$folder/detector-pins.json"
bash "$root/scripts/make-model-store.sh" "$folder/model-store" "$pins" \
  "$deps/share/llama.cpp/gguf-py"
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-ccache}"
cmake -S "$root" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
  -DTOLVANE_DEPS_PREFIX="$deps" -DTOLVANE_BUILD_TESTS=OFF \
  -DTOLVANE_FIGCOUNT_DETECTOR_PINS="$pins" >/dev/null
cmake --build "$folder/build" --target tolvane-studio
