/*
 * Gathers the gate's status from the model folder and the settings, either directly or as a task
 * on an executor. The waiting and the deferred variant share one task builder and one error
 * conversion, so they differ only in who waits for the result.
 */
#include "imagegen_figcount/status.hpp"

#include "imagegen_figcount/gate_switch.hpp"
#include "imagegen_figcount/model_files.hpp"
#include "infra/task.hpp"
#include "infra/utf8.hpp"

namespace tolvane::imagegen::figcount {

FigcountStatus current_status(const std::filesystem::path& app_dir,
                              tolvane::figcount::ModelTable models) {
    const std::filesystem::path dir = models_dir(app_dir);
    // Each field is a separate look at the disk, so a file that changes in between can make them
    // disagree. The switch is reported as stored, even when the files are not installed.
    return FigcountStatus{
        .installed = models_installed(dir, models),
        .enabled = gate_switch(app_dir),
        .path = utf8::to_lossy(dir.native()),
        .bytes_total = bytes_on_disk(dir, models),
        .unavailable_reason = tolvane::figcount::pinned(models)
                                  ? std::nullopt
                                  : std::optional<std::string>(UNAVAILABLE_TEXT),
    };
}

namespace {

Task<FigcountStatus> status_task(Executor& blocking, const std::filesystem::path& app_dir,
                                 tolvane::figcount::ModelTable models) {
    // The path is captured by value because status_later can return, and its caller's path can be
    // gone, before the task runs.
    return post_task(blocking, [app_dir, models] { return current_status(app_dir, models); });
}

// Takes the task's outcome by value so that the finished status can be moved out.
TextResult<FigcountStatus> checked_status(Result<FigcountStatus> status) {
    if (!status)
        return std::unexpected("Figure-count status check failed: " + status.error().display());
    return std::move(*status);
}

}  // namespace

TextResult<FigcountStatus> status_on(Executor& blocking, const std::filesystem::path& app_dir,
                                     tolvane::figcount::ModelTable models) {
    return checked_status(status_task(blocking, app_dir, models).get());
}

command::Deferred<TextResult<FigcountStatus>> status_later(Executor& blocking,
                                                           const std::filesystem::path& app_dir,
                                                           tolvane::figcount::ModelTable models) {
    // Nothing waits here: checked_status is handed over to be applied once the task has its
    // outcome.
    return command::Deferred<TextResult<FigcountStatus>>::after(
        status_task(blocking, app_dir, models), checked_status);
}

}  // namespace tolvane::imagegen::figcount
