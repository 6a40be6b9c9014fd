#pragma once
// A voice's demo recording, fetched once into ckpt/zarozav/demos as
// "{voice}_demo.wav" and served from there afterwards: a cached file with
// bytes in it answers at once without the network; an absent or empty one
// is fetched (no progress events) and replaces it only once complete. Only
// a built-in voice name is accepted, so the name can never steer the file or
// the store's path.
//
// Answers the cached file's path as UTF-8 text (lossy).
// Errors (texts): "Unknown voice: demos exist only for the built-in zarozav
// voices"; "failed to create demos dir: {}"; the model download's
// (model_download/presigned_download.hpp), with their kind and record. The
// others are texts of their own (no kind); the folder's carries
// Rejection::FULL_DISK_RECORD when a full disk (ENOSPC or EDQUOT) caused it.
// Logs (target "tts"): DEBUG "zarozav demo WAV cached", INFO "downloading
// zarozav demo WAV", INFO "zarozav demo WAV downloaded" (fields voice, path).
// Threads: blocks; any but the main thread.

#include <filesystem>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "model_download/download_context.hpp"

namespace tolvane::local_tts {

KindedResult<std::string> download_demo(model_download::DownloadContext& context,
                                        const std::filesystem::path& app_dir,
                                        std::string_view voice);

}  // namespace tolvane::local_tts
