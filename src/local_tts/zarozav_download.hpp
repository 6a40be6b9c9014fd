#pragma once
// The zarozav engine's download: the files that are missing fetched from the
// cloud's model store, then the engine loaded and made ready.
//
// zarozav_download_model fetches and announces progress only: nothing when
// all 29 files are there; otherwise downloading 0, the model (again, even
// when only a voice is missing) in the window 0 to 80, one presign call for
// the missing voices and each voice in its share of 80 to 98, then 100.
// Each file streams under its destination's name plus ".tmp" and is renamed
// into place only once its length (and its SHA-256, when the store names
// one) matched; a voice already fetched stays when a later one fails.
//
// download_into_state is the command's work: under one status write lock it
// refuses a running download or load ("TTS download already in progress"),
// answers a ready engine at once, and otherwise stores downloading 0 (not
// announced), so of two calls at once exactly one downloads. The fetch and
// load then run holding the state's files lock; the status goes loading and
// ready, or error with the failure's text, which the call also answers.
//
// Errors (texts): the folder creation's I/O text; the model download's
// (model_download/presigned_download.hpp), such as "Not authenticated —
// cannot download model"; the load's (engine_loading.hpp). The download's
// keep their kind and record; every other is a text of its own (no kind),
// and one a full disk caused (ENOSPC or EDQUOT for the folders or a file)
// carries Rejection::FULL_DISK_RECORD. The stored error keeps the text alone.
// Prints "[local_tts] " lines: "tts_download started", "download failed:
// {}", "loading engine...", "Zarozav TTS ready after download".
// Threads: blocks; any but the main thread and a thread of the blocking pool.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "local_tts/engine_loading.hpp"
#include "local_tts/tts_state.hpp"
#include "model_download/download_context.hpp"
#include "model_download/presigned_download.hpp"

namespace tolvane::local_tts {

using ProgressAnnounce = std::function<void(std::uint8_t pct)>;

// The progress window of missing voice `i` (from 0) of `n`: an equal share of
// 80 to 98, start 80 + 18·i / n and end 80 + 18·(i + 1) / n in integer division.
model_download::ProgressWindow voice_window(std::size_t i, std::size_t n);

KindedResult<void> zarozav_download_model(model_download::DownloadContext& context,
                                          Executor& blocking, const std::filesystem::path& app_dir,
                                          const ProgressAnnounce& announce);

KindedResult<void> download_into_state(TtsState& state, const ZarozavHost& host,
                                       model_download::DownloadContext& context);

}  // namespace tolvane::local_tts
