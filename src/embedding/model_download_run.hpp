#pragma once
// Fetches the embedding model file that suits the machine (the preferred one
// of model_files.hpp; the other is never fetched) from the cloud's model
// store (model id "probe") into the model folder, unless it is there
// already. The file streams to a temporary name and is renamed over its
// final name only when complete and, when the presign answer carries a
// SHA-256, only when the digest matches.
//
// Errors (texts): the file system's when the folder cannot be made; the
// streaming download's (model_download/presigned_download.hpp), such as
// "Not authenticated — cannot download model", with their kind and record.
// The folder's is a text of its own (no kind), carrying
// Rejection::FULL_DISK_RECORD when a full disk (ENOSPC or EDQUOT) caused it.
// Threads: blocks; any but the main thread and a thread of `blocking`.

#include <cstdint>
#include <functional>

#include "embedding/model_files.hpp"
#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "memory/system_memory.hpp"
#include "model_download/download_context.hpp"
#include "model_download/presigned_download.hpp"

namespace tolvane::embedding {

struct EmbeddingDownload {
    model_download::DownloadContext& transfer;
    Executor& blocking;
    memory::SystemMemoryReader memory = memory::read_system_memory;
    // Each new whole percent of the range while the file streams.
    std::function<void(std::uint8_t pct)> on_progress;
};

KindedResult<ModelFile> download_model(EmbeddingDownload& download,
                                       model_download::ProgressWindow range);

}  // namespace tolvane::embedding
