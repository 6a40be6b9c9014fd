#pragma once
// codec_download_models' work: fetches every missing or empty model file
// from the cloud's model store (model id "codec") into the model folder, in
// the list's order, the progress weighted by each file's approximate size
// and announced as "codec:status" downloading {pct}.
//
// A download starts only when no other download and no deletion of the
// model folder runs and the status is idle, checking or error; that test and
// the claim are one hold of the model-files gate, so of two calls at once
// exactly one downloads. Each file streams to its name plus ".tmp" and is
// renamed into place only once its length matches the announced one (and its
// SHA-256 when the presign answer names one); files stored before a failure
// stay and are skipped by the next attempt.
//
// Errors (texts): "codec download already in progress or engine busy" (a
// download or deletion runs, or the status is downloading, loading or
// generating); the file system's text when the folder cannot be made; the
// streaming download's (model_download/presigned_download.hpp), also stored
// as error. The download's keep their kind and record; every other is a
// text of its own (no kind), and one a full disk caused (ENOSPC or EDQUOT
// for the folder or a file) carries Rejection::FULL_DISK_RECORD, while the
// stored error keeps the text alone.
// A ready engine answers success at once.
// Plain lines: "[codec_tts] codec_download_models started", "[codec_tts]
// download complete", "[codec_tts] download failed: {}".
// Threads: blocks; any but the main thread and a thread of the blocking pool.

#include "infra/result.hpp"
#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"
#include "model_download/download_context.hpp"

namespace tolvane::local_tts_codec {

inline constexpr std::string_view DOWNLOAD_BUSY =
    "codec download already in progress or engine busy";

KindedResult<void> download_codec_models(CodecTtsState& state, const CodecServices& services,
                                         model_download::DownloadContext& transfer);

}  // namespace tolvane::local_tts_codec
