/*
 * Brings the model files onto the disk one after the other and reports the result through the
 * callbacks in ModelDownloadRun. The run first looks for reasons to do nothing, in the status and
 * then on disk, and only after that announces progress and transfers. Both files go through
 * fetch_file, which makes the folder, skips a file already present and otherwise streams it. The
 * callers differ in how they treat its failure: the main file ends the run, the RAG file does not.
 */
#include "local_llm/model_download_run.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "infra/log.hpp"
#include "infra/task.hpp"
#include "infra/utf8.hpp"
#include "local_llm/model_files.hpp"
#include "local_llm/model_variants.hpp"
#include "model_download/blocking_files.hpp"
#include "model_download/presigned_download.hpp"

namespace tolvane::local_llm {
namespace {

namespace fs = std::filesystem;
using model_download::ProgressWindow;

constexpr std::string_view TARGET = "llm";
constexpr std::string_view SHUTTING_DOWN = "App is shutting down";
// The two ranges meet at 80, so the reported percentage does not fall back when the second file
// starts.
constexpr ProgressWindow MAIN_RANGE{0, 80};
constexpr ProgressWindow RAG_RANGE{80, 100};

struct FileLog {
    std::string_view cached;
    std::string_view downloading;
};
constexpr FileLog MAIN_LOG{"model cached, skipping download", "downloading main model"};
constexpr FileLog RAG_LOG{"RAG model cached, skipping download", "downloading RAG model"};

// Other states, such as Idle or Error, give false, so a failed run can be tried again.
bool already_fetched(const LlmStatus& status) {
    return std::holds_alternative<status::Downloaded>(status) ||
           std::holds_alternative<status::Loading>(status) ||
           std::holds_alternative<status::Ready>(status);
}

KindedResult<void> create_folder(Executor& blocking, const fs::path& folder) {
    // The closure owns a copy of the path, and get() blocks until the pool has run it. Two
    // failures are kept apart: the outer result tells whether the task ran at all, the inner one
    // whether the folder could be made.
    auto created =
        post_task(blocking, [folder]() -> KindedResult<void> {
            std::error_code error;
            fs::create_directories(folder, error);
            if (error) {
                return std::unexpected(Rejection::os_failure(
                    "Could not create " + utf8::to_lossy(folder.native()) + ": " + error.message(),
                    error));
            }
            return {};
        }).get();
    if (!created) return std::unexpected<std::string>("background task failed");
    return *created;
}

// One file into the folder unless it is there already. A failed existence
// check is no failure: the transfer runs.
KindedResult<void> fetch_file(ModelDownloadRun& run, const fs::path& folder, std::string_view file,
                              ProgressWindow range, const FileLog& lines) {
    // Made for each file, which costs little when the folder exists and means the transfer always
    // has a place to write.
    TRY(create_folder(run.blocking, folder));
    if (auto exists = model_download::model_file_exists(run.blocking, folder / file);
        exists && *exists) {
        log::write(log::Level::Info, TARGET, lines.cached, {{"model", file}});
        return {};
    }
    log::write(log::Level::Info, TARGET, lines.downloading, {{"model", file}});
    return model_download::stream_from_r2(
        run.transfer, MODEL_ID, file, folder / file, range,
        [&run](std::uint8_t pct) { run.announce(LlmStatus{status::Downloading{pct}}); });
}

}  // namespace

Result<void> download_all_models(ModelDownloadRun& run) {
    const std::lock_guard downloading(run.download_lock);
    // The status is read only once the lock is held. Read earlier, it could still show the value
    // from before a run that is just finishing, and the files would be gone through again.
    if (already_fetched(run.read_status())) return {};

    const fs::path folder = llm_model_dir(run.transfer.places.app_dir);
    if (find_downloaded_model(
            {.folder = folder, .memory = run.memory, .blocking = &run.blocking})) {
        // The status did not yet know about the files on disk, for instance when it is still Idle,
        // so it is brought in line here.
        run.store_status(LlmStatus{status::Downloaded{}});
        log::info(TARGET, "model already on disk, skipping download");
        return {};
    }
    if (run.shutting_down()) return std::unexpected(AppError::internal(std::string(SHUTTING_DOWN)));

    log::info(TARGET, "download all models started");
    // Sent before the folder and existence checks, so the interface shows 0 percent while they
    // run.
    run.announce(LlmStatus{status::Downloading{0}});

    const ModelVariant main = select_model_variant(run.memory);
    if (auto fetched = fetch_file(run, folder, main.file, MAIN_RANGE, MAIN_LOG); !fetched) {
        const Rejection& failure = fetched.error();
        log::write(log::Level::Error, TARGET, "main model download failed",
                   {{"error", failure.message}});
        // Stored before returning, because progress events have already gone out and the interface
        // would otherwise stay at the last percentage. caused_by passes on the rejection itself,
        // since the message alone would not carry what marks a full disk.
        run.store_status(LlmStatus{status::Error{failure.message}});
        return std::unexpected(AppError::internal(failure.message).caused_by(failure));
    }
    // Checked again between the files, as the first transfer can take long and the second should
    // not start during shutdown. The main file stays on disk, so a later run can end early with
    // Downloaded.
    if (run.shutting_down()) {
        run.store_status(LlmStatus{status::Error{std::string(SHUTTING_DOWN)}});
        return std::unexpected(AppError::internal(std::string(SHUTTING_DOWN)));
    }

    // Without the RAG file the main model still serves; a later load runs without retrieval.
    const RagContext rag = rag_context_size(run.memory);
    if (auto fetched = fetch_file(run, folder, rag.file, RAG_RANGE, RAG_LOG); !fetched) {
        log::write(log::Level::Warn, TARGET, "RAG model download failed (non-fatal)",
                   {{"error", fetched.error().message}});
    }

    // Reached whether or not the RAG file arrived: Downloaded promises only the main file.
    run.store_status(LlmStatus{status::Downloaded{}});
    log::info(TARGET, "all models downloaded");
    return {};
}

}  // namespace tolvane::local_llm
