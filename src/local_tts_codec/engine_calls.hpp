#pragma once
// What the codec commands, the prewarm and the unload call of the engine and
// of the WAV files, handed in by the set-up hook, so that the state, the
// commands and their tests do not depend on a loaded model.
//
// Every call blocks; none is made on the main thread. The engine is held by
// shared pointer and never changed after loading; a generation may replace
// the one in its slot (the CPU rebuild after a CUDA failure).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "infra/result.hpp"
#include "local_tts/samples.hpp"

namespace tolvane::local_tts_codec {

class CodecEngine;

using CodecSamples = local_tts::TtsSamples;

struct CodecEngineCalls {
    // Loads the engine from the model folder (CUDA when planned, else CPU).
    std::function<TextResult<std::shared_ptr<CodecEngine>>(const std::filesystem::path& model_dir)>
        load;
    // Speaks `text` in the voice of `reference`, at most `max_tokens` speech
    // tokens a chunk; may replace the engine in `slot`.
    std::function<TextResult<CodecSamples>(
        std::shared_ptr<CodecEngine>& slot, const std::filesystem::path& model_dir,
        std::string_view text, const CodecSamples& reference, std::size_t max_tokens)>
        generate;
    // Whether a load now would plan CUDA: the opt-in is set and no run-time
    // CUDA failure has pinned the process to the CPU.
    std::function<bool()> cuda_planned;
    // Whether the half-precision language model is wanted when CUDA is used.
    std::function<bool()> fp16_enabled;
    // The reference recording as 24000 Hz mono samples; errors are the reader's text.
    std::function<TextResult<CodecSamples>(const std::filesystem::path& wav)> read_reference;
    // A 16-bit PCM mono WAV file's bytes at 24000 Hz.
    std::function<std::string(const CodecSamples& samples)> encode_wav;
};

}  // namespace tolvane::local_tts_codec
