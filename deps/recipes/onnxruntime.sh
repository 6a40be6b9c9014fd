#!/usr/bin/env bash
# ONNX Runtime: the CPU runtime from the Node.js binding, the C API headers from
# Debian's next release.   recipes/onnxruntime.sh <work> <stage>
set -euo pipefail
work="$1" stage="$2"
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

fetch_npm_package onnxruntime-node "$ONNXRUNTIME_NODE_VERSION" "$work/npm"
mkdir -p "$stage/lib"
cp -a "$work/npm/package/bin/napi-v6/linux/x64/"libonnxruntime*.so* "$stage/lib/"
ln -sfn libonnxruntime.so.1 "$stage/lib/libonnxruntime.so"

# One package from another suite, through an apt configuration of its own so
# that the system's sources, lists and package state are never touched. The
# archive is the system's own Debian mirror, the signature the system keyring.
mirror="$(apt-get indextargets --no-release-info --format '$(REPO_URI)' \
    'Identifier: Packages' "Release: $(. /etc/os-release && echo "$VERSION_CODENAME")" | head -n 1)"
[ -n "$mirror" ] || die "no Debian archive found in the apt sources"
apt_root="$work/apt"
mkdir -p "$apt_root/lists/partial" "$apt_root/cache/archives/partial" "$apt_root/parts" \
    "$apt_root/preferences.d" "$apt_root/download"
: >"$apt_root/status"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $ONNXRUNTIME_HEADERS_SUITE main" \
    >"$apt_root/sources.list"
apt_opts=(
    -o "Dir::Etc::SourceList=$apt_root/sources.list"
    -o "Dir::Etc::SourceParts=$apt_root/parts"
    -o "Dir::Etc::Preferences=$apt_root/preferences"
    -o "Dir::Etc::PreferencesParts=$apt_root/preferences.d"
    -o "Dir::State::Lists=$apt_root/lists"
    -o "Dir::State::status=$apt_root/status"
    -o "Dir::Cache=$apt_root/cache"
    -o "APT::Sandbox::User=$(id -un)"
)
apt-get "${apt_opts[@]}" -qq update
(cd "$apt_root/download" &&
    apt-get "${apt_opts[@]}" -qq download "libonnxruntime-dev=$ONNXRUNTIME_HEADERS_DEB_VERSION")
dpkg -x "$apt_root/download/"libonnxruntime-dev_*.deb "$work/deb"
mkdir -p "$stage/include"
cp -a "$work/deb/usr/include/onnxruntime" "$stage/include/"

# The runtime must serve the API version the headers were written for.
api_version="$(sed -n 's/^#define ORT_API_VERSION \([0-9]*\)$/\1/p' \
    "$stage/include/onnxruntime/onnxruntime_c_api.h")"
/usr/bin/python3 - "$stage/lib/libonnxruntime.so.1" "$api_version" <<'PY' >&2 ||
import ctypes, sys
class ApiBase(ctypes.Structure):
    _fields_ = [("GetApi", ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_uint32)),
                ("GetVersionString", ctypes.CFUNCTYPE(ctypes.c_char_p))]
lib = ctypes.CDLL(sys.argv[1])
lib.OrtGetApiBase.restype = ctypes.POINTER(ApiBase)
base = lib.OrtGetApiBase().contents
served = bool(base.GetApi(int(sys.argv[2])))
print(f"onnxruntime {base.GetVersionString().decode()} serves API {sys.argv[2]}: {served}")
sys.exit(0 if served else 1)
PY
    die "onnxruntime-node $ONNXRUNTIME_NODE_VERSION does not serve ORT_API_VERSION $api_version"
