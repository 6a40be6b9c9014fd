#!/usr/bin/env bash
# Builds the application as the run command's set-up does: given the detector sizes and
# digests of the stand-in model store it makes in the build folder, so that the figure-count card
# offers the download and the download verifies. The test build itself is given none. The folder
# lies beside the test build's and is given the test build's warning option, so that the
# compiler cache serves it the test build's objects.
#   pinned_app.sh <repository> <build folder> <dependency prefix> <build type> <warnings as errors>
set -euo pipefail
root="$1"
folder="$2"
deps="$3"
build_type="$4"
werror="$5"
pins="$folder/detector-pins.json"
bash "$root/scripts/make-model-store.sh" "$folder/model-store" "$pins" \
  "$deps/share/llama.cpp/gguf-py"
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-ccache}"
cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
  -DTOLVANE_DEPS_PREFIX="$deps" -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_WERROR="$werror" \
  -DTOLVANE_FIGCOUNT_DETECTOR_PINS="$pins" >/dev/null
cmake --build "$folder" --target tolvane-studio
