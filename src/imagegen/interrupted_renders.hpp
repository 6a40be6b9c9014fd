#pragma once
// Rows a run left "generating" because its process ended: nothing else will
// ever finish them, so start-up marks them "error" with INTERRUPTED_MESSAGE
// and cancels the ComfyUI prompts they had queued, which the instance would
// otherwise render for nobody. A ComfyUI render keeps its prompt's id with
// its row (comfy_prompt_id) through the hook prompt_id_keeper makes. Only
// rows created before `started_at` (this process's start) are touched, so a
// render this process has begun is never swept.
//
// Threads: any; blocking (each project's database, the instance's answers).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::imagegen {

inline constexpr std::string_view INTERRUPTED_MESSAGE =
    "the render was interrupted: the application ended before it finished";

// The tables of a project's rendered media.
enum class MediaTable { ShotStill, ShotClip, ReferenceImage };

struct SweptRenders {
    std::int64_t rows = 0;
    // The ComfyUI prompts the marked rows had queued.
    std::vector<std::string> prompt_ids;
};

// Marks the project's interrupted stills, clips and reference images.
// Errors: those of open_project_db and SQLite.
Result<SweptRenders> sweep_interrupted_renders(std::string_view project_id,
                                               std::chrono::system_clock::time_point started_at);

// Cancels each prompt on the instance of the ComfyUI settings in `app_dir`:
// a pending one leaves the queue, the running one is interrupted, any other
// is left alone (comfy::cancel_prompt, which logs the outcome). Nothing is
// sent when the settings hold no address. Never fails.
void cancel_interrupted_prompts(const std::filesystem::path& app_dir,
                                std::span<const std::string> prompt_ids);

// The render's hook (comfy::ComfyRenderRequest::on_queued) that stores the
// queued prompt's id on the row; a write that fails is logged (target
// storyboard_shot_imagegen) and the render goes on.
std::function<void(const std::string& prompt_id)> prompt_id_keeper(MediaTable table,
                                                                   std::string project_id,
                                                                   std::string row_id);

}  // namespace tolvane::imagegen
