#pragma once
// Fetches the local model files from the cloud's model store (model id
// "logit") into the model folder: the main file that fits the machine's
// memory on the progress range 0–80, then the RAG file "logit-q4.gguf" on
// 80–100. Each file streams to a temporary name and is renamed over its
// final name only when complete and, when the presign answer carries a
// SHA-256, only when the digest matches; otherwise nothing is left in place.
// A failed main file fails the download; a failed RAG file is only logged.
//
// Held for the whole run: the download lock, so a second run waits and then
// finds `Downloaded`. The run ends at once, unchanged, when the status is
// already `Downloaded`, `Loading` or `Ready`, and stores `Downloaded` without
// a transfer when either file is already on disk. While transferring it
// announces "downloading" events only; the stored status keeps its value
// until the end (`Downloaded`, or `Error` with the message).
//
// Errors: InternalError with "App is shutting down" (before the transfer:
// the status unchanged; after the main file: stored as `Error`), or with the
// main file's failure text: "Could not create {dir}: {error}" or the
// streaming download's texts (model_download/presigned_download.hpp); one a
// full disk caused (the folder's or the file's ENOSPC or EDQUOT) is named so
// (AppError::full_disk), its answer carrying Rejection::FULL_DISK_RECORD.
// Threads: any but the main thread and a thread of `blocking`; blocks.

#include <functional>
#include <mutex>

#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "local_llm/records.hpp"
#include "memory/system_memory.hpp"
#include "model_download/download_context.hpp"

namespace tolvane::local_llm {

// What the run reaches of the application: the account and the application
// directory (through `transfer`), the machine's memory, and the model
// state's download lock and status.
struct ModelDownloadRun {
    model_download::DownloadContext& transfer;
    Executor& blocking;
    memory::SystemMemoryReader memory = memory::read_system_memory;
    std::mutex& download_lock;
    std::function<LlmStatus()> read_status;
    // Stores the status and announces it.
    std::function<void(LlmStatus status)> store_status;
    // Announces a status without storing it (the transfer's progress).
    std::function<void(const LlmStatus& status)> announce;
    std::function<bool()> shutting_down;
};

Result<void> download_all_models(ModelDownloadRun& run);

}  // namespace tolvane::local_llm
