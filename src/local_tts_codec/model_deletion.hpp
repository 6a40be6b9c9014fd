#pragma once
// codec_delete_models' work: drops the loaded engine (after a running load or
// generation), stores and announces idle, and removes the model folder
// ckpt/codec/onnx with everything in it; the folders above it stay. It does
// not start while a download of the model files runs, so no download keeps
// writing into a folder being removed.
//
// Errors (texts): "codec models are being downloaded; delete them once the
// download has ended" (nothing is changed); "failed to delete codec data:
// {}" (the file system's text, or "background task failed").
// Log: info, target "tts", "Deviz Ezuro models deleted", also when there
// was no folder.
// Threads: blocks; any but the main thread and a thread of the blocking pool.

#include <string_view>

#include "infra/result.hpp"
#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"

namespace tolvane::local_tts_codec {

inline constexpr std::string_view DELETE_DURING_DOWNLOAD =
    "codec models are being downloaded; delete them once the download has ended";

TextResult<void> delete_codec_models(CodecTtsState& state, const CodecServices& services);

}  // namespace tolvane::local_tts_codec
