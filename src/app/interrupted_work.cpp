/*
 * Runs the clean-up steps for work cut off by an earlier exit and logs what each one did.
 * sweep_interrupted_work first handles leftovers that belong to no single project loop, then
 * visits each project folder that has a database, for its renders and then its narrations. The
 * render sweeps collect prompt ids in one shared list, which is handed to a separate thread after
 * the last project. Failures stay local: a step that reports an error is logged as a warning and
 * the next one runs. Steps that found nothing write no log line.
 */
#include "app/interrupted_work.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "audio/interrupted_narrations.hpp"
#include "audio/narration_leftovers.hpp"
#include "export/export_leftovers.hpp"
#include "imagegen/interrupted_renders.hpp"
#include "infra/log.hpp"
#include "infra/own_thread_executor.hpp"
#include "infra/paths.hpp"
#include "model_download/destination.hpp"
#include "model_download/download_leftovers.hpp"
#include "project/interrupted_creates.hpp"
#include "project/projects.hpp"
#include "storyboard/interrupted_renders.hpp"

namespace tolvane::app {
namespace {

namespace fs = std::filesystem;

// Takes no start time, unlike the creates and downloads sweeps. One log line covers both counts,
// so it is written when either is above zero.
void sweep_exports() {
    const export_::SweptLeftovers swept = export_::sweep_export_leftovers();
    if (swept.work_folders == 0 && swept.part_files == 0) return;
    log::write(log::Level::Info, "export", "removed what exports of an earlier exit left",
               {{"work_folders", swept.work_folders}, {"part_files", swept.part_files}});
}

void sweep_removals() {
    if (const std::size_t removed = project::sweep_interrupted_removals(); removed > 0) {
        log::write(log::Level::Info, "project",
                   "removed what project deletes of an earlier exit left", {{"folders", removed}});
    }
}

void sweep_creates(std::chrono::system_clock::time_point now) {
    if (const std::size_t removed = project::sweep_interrupted_creates(now); removed > 0) {
        log::write(log::Level::Info, "project",
                   "removed what project creates of an earlier exit left", {{"folders", removed}});
    }
}

// Only the checkpoint folder derived from `app_dir` is swept, and `now` is the start time passed
// down by the caller, not a fresh clock reading.
void sweep_downloads(const fs::path& app_dir, std::chrono::system_clock::time_point now) {
    const std::size_t removed =
        model_download::sweep_download_leftovers(model_download::ckpt_dir(app_dir), now);
    if (removed > 0) {
        log::write(log::Level::Info, "model_download",
                   "removed what downloads of an earlier exit left", {{"files", removed}});
    }
}

// The project's renders; the ComfyUI prompts they kept are added to `prompts`.
void sweep_renders(const std::string& project_id, std::chrono::system_clock::time_point started_at,
                   std::vector<std::string>& prompts) {
    // `started_at` is passed on so that the sweep can tell work of the ended process from work of
    // this one.
    auto swept = storyboard::sweep_interrupted_renders(project_id, started_at);
    if (!swept) {
        log::write(log::Level::Warn, "storyboard_shot_imagegen",
                   "could not mark the interrupted renders of a project",
                   {{"project_id", project_id}, {"error", swept.error().display()}});
        // Nothing has been added to `prompts` at this point, so a failed project contributes no
        // prompts to cancel, while those of earlier projects stay in the list.
        return;
    }
    if (swept->rows > 0) {
        log::write(log::Level::Info, "storyboard_shot_imagegen",
                   "marked renders interrupted by an earlier exit",
                   {{"project_id", project_id}, {"rows", swept->rows}});
    }
    // Appends to what earlier projects added, and does so whatever the row count is. The strings
    // are moved, as `swept` is not used again.
    std::ranges::move(swept->prompt_ids, std::back_inserter(prompts));
}

void sweep_narrations(const std::string& project_id,
                      std::chrono::system_clock::time_point started_at) {
    // Both narration sweeps share this one connection. If it cannot be opened, neither runs for
    // this project.
    auto db = audio::open_audio_db(project_id);
    if (!db) {
        log::write(log::Level::Warn, "tts", "could not end the interrupted narrations of a project",
                   {{"project_id", project_id}, {"error", db.error().display()}});
        return;
    }
    auto swept = audio::sweep_interrupted_narrations(*db, project_id, started_at);
    // A failure here is logged without returning, so the file sweep below still runs; only a
    // database that does not open skips it.
    if (!swept) {
        log::write(log::Level::Warn, "tts", "could not end the interrupted narrations of a project",
                   {{"project_id", project_id}, {"error", swept.error().display()}});
    } else if (*swept > 0) {
        log::write(log::Level::Info, "tts", "ended narrations interrupted by an earlier exit",
                   {{"project_id", project_id}, {"rows", *swept}});
    }
    // Runs after the rows have been dealt with, because it decides by the rows which files are
    // still named.
    if (const std::size_t files = audio::sweep_narration_leftovers(*db, project_id, started_at);
        files > 0) {
        log::write(log::Level::Info, "tts", "removed narration files an earlier exit left",
                   {{"project_id", project_id}, {"files", files}});
    }
}

}  // namespace

void sweep_interrupted_work(std::chrono::system_clock::time_point started_at,
                            const fs::path& app_dir) {
    // These four run before the projects folder is listed, so a project folder that one of them
    // removes is not visited by the loop below.
    sweep_exports();
    sweep_removals();
    sweep_creates(started_at);
    sweep_downloads(app_dir, started_at);
    std::vector<std::string> prompts;
    std::error_code error;
    fs::directory_iterator projects(paths::projects_dir(), error);
    // A folder that cannot be listed leaves the iterator at its end.
    for (const fs::directory_entry& entry : projects) {
        const std::string project_id = entry.path().filename().string();
        std::error_code exists_error;
        // Passes over stray files and folders without a database, so the sweeps are not asked to
        // work on something that is no project. The error_code form makes a failed check count as
        // "not there".
        if (!fs::exists(paths::project_db_path(project_id), exists_error)) continue;
        sweep_renders(project_id, started_at, prompts);
        sweep_narrations(project_id, started_at);
    }
    // With nothing to cancel, no task is posted.
    if (prompts.empty()) return;
    // The task can run after this function has returned, so it owns its data: the path is copied
    // and the list moved in. Capturing either by reference would leave it dangling.
    own_thread_executor().post([app_dir, prompts = std::move(prompts)] {
        imagegen::cancel_interrupted_prompts(app_dir, prompts);
    });
}

}  // namespace tolvane::app
