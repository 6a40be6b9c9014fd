#!/usr/bin/env bash
# Fills a folder laid out as the cloud's model store with generated test models of every
# local engine, and writes the figure-count detectors' sizes and digests as the build reads
# them. The models come from the test generators: they load and run, but what they write,
# say and detect is noise.
#
#   scripts/make-model-store.sh STORE_DIR DETECTOR_PINS_FILE GGUF_PY_DIR
#
# Every file gets a "{file}.sha256" beside it, which the stand-in hands out with its presigned
# URL, so each download is verified. A second run with the same generators does nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
store="$1"
pins="$2"
gguf_py="$3"
generators="$root/tests/generators"
python=/usr/bin/python3 # Debian's, where python3-onnx and python3-numpy are installed

made_by="$(cat "${BASH_SOURCE[0]}" "$generators"/make_tiny_{gguf,zarozav,detector}.py \
  "$generators/make_noise_wav.py" \
  "$generators/make_codec_models.py" "$root/tests/fixtures/local_tts_codec/tokenizer.json" |
  sha256sum | cut -d' ' -f1)"
stamp="$store/.made-by"
if [ -f "$pins" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$made_by" ]; then
  exit 0
fi
rm -rf "$store"
mkdir -p "$store"

gguf() { PYTHONPATH="$gguf_py" "$python" "$generators/make_tiny_gguf.py" "$@"; }

# The writing assistant's two variants (the machine's memory picks one) and the knowledge
# base's embedding model in both precisions.
mkdir -p "$store/logit" "$store/probe"
gguf "$store/logit/logit-q4.gguf" --seed 1
gguf "$store/logit/logit-4b-q4.gguf" --seed 2
gguf "$store/probe/probe-4b-q8.gguf" --seed 3 --embedding 2560 --layers 1 --head-width 8
cp "$store/probe/probe-4b-q8.gguf" "$store/probe/probe-4b-q4.gguf"

# The standard speech engine, which speaks noise as long as the text would take to say, a
# style file per built-in voice (510 rows of 256 floats) and a demo of noise for each voice.
mkdir -p "$store/zarozav/voices" "$store/zarozav/demos"
"$python" "$generators/make_tiny_zarozav.py" "$store/zarozav/zarozav-v1.0-q8.onnx" --speech
voices=(af_alloy af_aoede af_bella af_heart af_jessica af_kore af_nicole af_nova af_river af_sarah
  af_sky am_adam am_echo am_eric am_fenrir am_liam am_michael am_onyx am_puck am_santa bf_alice
  bf_emma bf_isabella bf_lily bm_daniel bm_fable bm_george bm_lewis)
for voice in "${voices[@]}"; do
  head -c $((510 * 256 * 4)) /dev/zero >"$store/zarozav/voices/$voice.bin"
done
demos=("${voices[@]/#/$store/zarozav/demos/}")
"$python" "$generators/make_noise_wav.py" 2 "${demos[@]/%/_demo.wav}"

# The voice-cloning engine: four graphs that keep their weights inline, so each weight file
# the engine's folder must hold is a few bytes of filler, and the tokenizer.
codec="$store/codec/onnx"
mkdir -p "$codec"
"$python" "$generators/make_codec_models.py" "$codec"
for graph in speech_encoder embed_tokens language_model conditional_decoder; do
  echo "inline weights" >"$codec/$graph.onnx_data"
done
cp "$root/tests/fixtures/local_tts_codec/tokenizer.json" "$codec/tokenizer.json"

# The two person detectors, each reporting a box of its own.
mkdir -p "$store/artscore/onnx"
"$python" "$generators/make_tiny_detector.py" "$store/artscore/onnx/fasterrcnn_v2.onnx" \
  '{"boxes": [[40, 60, 120, 300]], "scores": [0.9], "labels": [1]}'
"$python" "$generators/make_tiny_detector.py" "$store/artscore/onnx/maskrcnn_v2.onnx" \
  '{"boxes": [[42, 58, 118, 304]], "scores": [0.8], "labels": [1]}'

while IFS= read -r -d '' file; do
  sha256sum "$file" | cut -d' ' -f1 >"$file.sha256"
done < <(find "$store" -type f ! -name '*.sha256' ! -name '.made-by' -print0)

detector_pin() {
  local file="$store/artscore/onnx/$1"
  printf '{"file": "%s", "bytes": %s, "sha256": "%s"}' "$1" "$(stat -c %s "$file")" "$(cat "$file.sha256")"
}
mkdir -p "$(dirname "$pins")"
printf '{"detectors": [%s, %s]}\n' "$(detector_pin fasterrcnn_v2.onnx)" \
  "$(detector_pin maskrcnn_v2.onnx)" >"$pins"
echo "$made_by" >"$stamp"
