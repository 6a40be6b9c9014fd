/*
 * Streams each detector file to a staging name, checks its digest, moves it into place, then
 * verifies the folder, turns the gate on and returns a fresh status. The steps run strictly in
 * that order and the first failure ends the run, so the switch is not touched unless everything
 * before it succeeded. Hashing and the status read go to the blocking executor while the calling
 * thread waits. One atomic flag keeps a second run out.
 */
#include "imagegen_figcount/model_download_run.hpp"

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>

#include "imagegen_figcount/download_progress.hpp"
#include "imagegen_figcount/gate_switch.hpp"
#include "imagegen_figcount/model_files.hpp"
#include "imagegen_figcount/model_verification.hpp"
#include "imagegen_figcount/status.hpp"
#include "infra/file_sha256.hpp"
#include "infra/task.hpp"
#include "infra/utf8.hpp"
#include "model_download/presigned_download.hpp"

namespace tolvane::imagegen::figcount {
namespace {

constexpr std::string_view MODEL_ID = "artscore";

std::atomic<bool> g_download_running{false};

// Held by the run that set the mark; every way out of it clears the mark.
class RunningMark {
public:
    RunningMark() = default;
    ~RunningMark() { g_download_running.store(false); }
    // A copy's destructor would clear the flag while the first holder was still downloading.
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
};

std::uint8_t share_percent(std::uint64_t bytes, std::uint64_t total) {
    if (total == 0) return 0;
    // Rounds down and caps at 100. With files of 300 and 100 bytes the windows are 0 to 75 and 75
    // to 100. The product fits 64 bits up to about 1.8e17 bytes.
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(100, bytes * 100 / total));
}

// Hashes the staged file against its pin, then renames it into place; a
// staged file that cannot be proven right is removed.
KindedResult<void> place_verified(const std::filesystem::path& staged,
                                  const std::filesystem::path& final_path,
                                  const tolvane::figcount::Model& model) {
    const auto digest = file_sha256(staged);
    std::error_code ignored;
    if (!digest || *digest != model.sha256) {
        // A failed removal is ignored so that the caller still gets the digest or read error that
        // caused it.
        std::filesystem::remove(staged, ignored);
        return std::unexpected(digest ? digest_mismatch_text(model.file_name)
                                      : unverifiable_text(model.file_name, digest.error().error));
    }
    std::error_code error;
    // Comes only after the digest matched, and replaces any older file of that name.
    std::filesystem::rename(staged, final_path, error);
    if (error) {
        std::filesystem::remove(staged, ignored);
        return std::unexpected(Rejection::os_failure(
            "Could not move " + std::string(model.file_name) + " into place: " + error.message(),
            error));
    }
    return {};
}

// Runs a blocking check on the pool; a task that does not complete is the
// install check's own failure.
template <class F>
KindedResult<void> checked_on(Executor& blocking, F check) {
    auto done = post_task(blocking, std::move(check)).get();
    // There are two layers here: the outer result says whether the task completed, the inner one
    // is the check's own verdict. Only the outer failure gets this text.
    if (!done)
        return std::unexpected("Figure-count install check failed: " + done.error().display());
    return std::move(*done);
}

KindedResult<void> download_one(model_download::DownloadContext& context, Executor& blocking,
                                const std::filesystem::path& dir,
                                const tolvane::figcount::Model& model, const ProgressFile& file,
                                model_download::ProgressWindow window,
                                const ProgressSink& on_progress) {
    on_progress(progress_at(file, window.start));
    const std::filesystem::path final_path = dir / model.file_name;
    // Staging in the destination folder keeps the later rename within one directory.
    const std::filesystem::path staged = dir / (std::string(model.file_name) + ".part");
    TRY(model_download::stream_from_r2(
        context, MODEL_ID, "onnx/" + std::string(model.file_name), staged, window,
        [&](std::uint8_t percent) { on_progress(progress_at(file, percent)); }));
    // Capturing by reference holds because checked_on waits for the task before these locals go
    // away.
    return checked_on(blocking, [&] { return place_verified(staged, final_path, model); });
}

}  // namespace

KindedResult<FigcountStatus> download_models(model_download::DownloadContext& context,
                                             Executor& blocking, const ProgressSink& on_progress,
                                             tolvane::figcount::ModelTable models) {
    if (!tolvane::figcount::pinned(models)) return std::unexpected(std::string(UNAVAILABLE_TEXT));
    // exchange sets the flag and returns its old value in one step, so of two simultaneous callers
    // just one sees false. A separate load and store could let both through.
    if (g_download_running.exchange(true)) {
        return std::unexpected("A figure-count model download is already in progress.");
    }
    // Created only after the refusal above; any earlier, a refused call would clear the running
    // download's flag on its way out.
    const RunningMark mark;

    const std::filesystem::path app_dir = context.places.app_dir;
    const std::filesystem::path dir = models_dir(app_dir);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        return std::unexpected(Rejection::os_failure(
            "Could not create " + utf8::to_lossy(dir.native()) + ": " + error.message(), error));
    }

    const std::uint64_t total = pinned_total(models);
    std::uint64_t before = 0;
    for (std::size_t i = 0; i < models.size(); ++i) {
        const tolvane::figcount::Model& model = models[i];
        // Each window starts at the percent where the previous one ended, because both come from
        // the same running byte sum.
        const model_download::ProgressWindow window{share_percent(before, total),
                                                    share_percent(before + model.bytes, total)};
        const ProgressFile file{.file_name = model.file_name,
                                .index = static_cast<std::uint32_t>(i + 1),
                                .count = static_cast<std::uint32_t>(models.size()),
                                .total_bytes = total};
        TRY(download_one(context, blocking, dir, model, file, window, on_progress));
        before += model.bytes;
    }

    // Hashes the whole set again, since a file placed early could have changed while later ones
    // streamed. A failure here leaves the switch as it was.
    TRY(checked_on(blocking, [&] { return verify_models(dir, models); }));
    TRY(turn_gate_switch_on(app_dir));
    // Read after the switch was written, so the answer reflects the new setting.
    return status_on(blocking, app_dir, models);
}

}  // namespace tolvane::imagegen::figcount
