#pragma once
// The start-up sweep of what an ended process left unfinished, run before any
// command can start new work: the export leftovers in the temporary folder
// (export/export_leftovers.hpp), the folders of project deletes that did not
// finish (project/projects.hpp) and of creates that stopped before a user
// wrote anything there (project/interrupted_creates.hpp), the downloads'
// temporary and staged files (model_download/download_leftovers.hpp), and in
// every project with a database the renders left "generating"
// (storyboard/interrupted_renders.hpp), the narrations left "rendering"
// (audio/interrupted_narrations.hpp) and the narration files no row names
// (audio/narration_leftovers.hpp). The ComfyUI
// prompts of the swept renders are cancelled on a thread of their own, so
// that an instance that does not answer never holds the start-up up.
//
// Never fails: a project that cannot be swept is logged and skipped.
// Threads: the set-up hook's; blocking file and database work.

#include <chrono>
#include <filesystem>

namespace tolvane::app {

// `app_dir` holds the ComfyUI settings that name the instance and the
// downloads' `ckpt` folder; a leftover counts as abandoned by `started_at`.
void sweep_interrupted_work(std::chrono::system_clock::time_point started_at,
                            const std::filesystem::path& app_dir);

}  // namespace tolvane::app
