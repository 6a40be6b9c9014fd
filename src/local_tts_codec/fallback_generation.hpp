#pragma once
// Generation with the engine in its holder's slot, recovering once from a
// CUDA failure at run time: a CUDA-planned engine whose generation fails with
// a CUDA-looking message sets the sticky CPU flag, is rebuilt CPU-only from
// `model_dir` and replaces the slot's engine, and the text is generated again.
//
// Errors: "codec engine not initialized" for an empty slot; the generation's
// error; when the rebuild fails, its error (the slot keeps the old engine);
// after the rebuild, the retry's error.
// Threads: blocks; the caller holds the slot exclusively for the whole call.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "local_tts/samples.hpp"
#include "local_tts_codec/codec_engine.hpp"

namespace tolvane::local_tts_codec {

TextResult<local_tts::TtsSamples> generate_with_fallback(std::optional<CodecEngine>& slot,
                                                         const std::filesystem::path& model_dir,
                                                         std::string_view text,
                                                         std::span<const float> reference,
                                                         std::size_t max_tokens);

// The message (lower-cased) names cuda, cudnn, cublas, cufft, curand or "no kernel image".
bool is_cuda_runtime_failure(std::string_view message);

}  // namespace tolvane::local_tts_codec
