/*
 * Makes sure the preferred model file is on disk, fetching it when it is not. The folder is
 * created first, then the target path is checked, and only a missing file leads to the streaming
 * download. The folder creation is run through the blocking executor, and its failure or the
 * download's ends the call early.
 */
#include "embedding/model_download_run.hpp"

#include <filesystem>
#include <system_error>

#include "embedding/blocking_task.hpp"
#include "infra/log.hpp"
#include "model_download/blocking_files.hpp"

namespace tolvane::embedding {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view TARGET = "llm";

KindedResult<void> create_folder(Executor& blocking, const fs::path& folder) {
    return run_blocking(blocking, [folder]() -> KindedResult<void> {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) return std::unexpected(Rejection::os_failure(error.message(), error));
        return {};
    });
}

}  // namespace

KindedResult<ModelFile> download_model(EmbeddingDownload& download,
                                       model_download::ProgressWindow range) {
    const std::string_view file = preferred_model_file(download.memory);
    const fs::path folder = embedding_model_dir(download.transfer.places.app_dir);
    TRY(create_folder(download.blocking, folder));
    ModelFile target = model_file_in(folder, file);
    // A check that itself fails is not reported: it counts as a missing file, and the download
    // goes ahead. Only a definite yes skips the transfer.
    if (auto exists = model_download::model_file_exists(download.blocking, target.path);
        exists && *exists) {
        log::write(log::Level::Info, TARGET, "embedding model cached, skipping download",
                   {{"model", file}});
        return target;
    }
    log::write(log::Level::Info, TARGET, "downloading embedding model", {{"model", file}});
    TRY(model_download::stream_from_r2(download.transfer, MODEL_ID, file, target.path, range,
                                       download.on_progress));
    return target;
}

}  // namespace tolvane::embedding
