#pragma once
// What start-up does beside marking the interrupted renders' rows
// (storyboard/interrupted_renders): the ComfyUI prompts they had queued are
// cancelled, which the instance would otherwise render for nobody. A ComfyUI
// render keeps its prompt's id with its row through the hook
// prompt_id_keeper makes.
//
// Threads: any; blocking (the instance's answers, the project's database).

#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "storyboard/interrupted_renders.hpp"

namespace tolvane::imagegen {

// Cancels each prompt on the instance of the ComfyUI settings in `app_dir`:
// a pending one leaves the queue, the running one is interrupted, any other
// is left alone (comfy::cancel_prompt, which logs the outcome). Nothing is
// sent when the settings hold no address. Never fails.
void cancel_interrupted_prompts(const std::filesystem::path& app_dir,
                                std::span<const std::string> prompt_ids);

// The render's hook (comfy::ComfyRenderRequest::on_queued) that stores the
// queued prompt's id on the row; a write that fails is logged (target
// storyboard_shot_imagegen) and the render goes on.
std::function<void(const std::string& prompt_id)> prompt_id_keeper(storyboard::MediaTable table,
                                                                   std::string project_id,
                                                                   std::string row_id);

}  // namespace tolvane::imagegen
