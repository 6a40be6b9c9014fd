// Image generation's command table.

#include "imagegen/commands.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "command/routed.hpp"
#include "imagegen/generation_thumbnail.hpp"
#include "imagegen/shot_generations.hpp"
#include "imagegen/shot_videos.hpp"
#include "infra/runtime.hpp"
#include "storyboard/media_files.hpp"

namespace tolvane::imagegen {
namespace {

using command::ErrorRoad;
using command::managed;
using command::Mode;
using command::routed;
using std::string_view;

Result<std::vector<StoryboardShotGeneration>> list_shot_generations(string_view project_id,
                                                                    string_view shot_id) {
    return load_shot_generations(project_id, shot_id);
}

Result<void> delete_shot_generation(string_view project_id, string_view generation_id) {
    return delete_shot_generation_inner(project_id, generation_id);
}

// Files only: safe while the database is busy or a render is running.
TextResult<std::uint32_t> backfill_shot_generation_thumbnails(string_view project_id,
                                                              Runtime& runtime) {
    const auto shots_dir = storyboard::shot_images_dir(project_id);
    auto written =
        runtime.spawn_blocking([shots_dir] { return backfill_generation_thumbnails(shots_dir); })
            .get();
    if (!written)
        return std::unexpected("thumbnail backfill did not finish: " + written.error().display());
    return *written;
}

// A null or absent generationId clears the shot's chosen clip.
Result<void> set_chosen_video(string_view project_id, string_view shot_id,
                              const std::optional<std::string>& generation_id) {
    return set_shot_chosen_video_generation(project_id, shot_id, generation_id);
}

constexpr command::Command COMMANDS[] = {
    routed<&list_shot_generations>(127, "list_shot_generations", Mode::Sync, "",
                                   {"project_id", "shot_id"}, ErrorRoad::DisplayText),
    routed<&read_shot_generation>(128, "read_shot_generation", Mode::Sync, "",
                                  {"project_id", "generation_id"}, ErrorRoad::DisplayText),
    routed<&delete_shot_generation>(129, "delete_shot_generation", Mode::Sync, "",
                                    {"project_id", "generation_id"}, ErrorRoad::DisplayText),
    routed<&backfill_shot_generation_thumbnails>(
        131, "backfill_shot_generation_thumbnails", Mode::Async,
        " Write the missing `<generation_id>.thumb.jpg` sidecars for a project's existing "
        "shot generations. Idempotent — a second call over the same project returns 0. "
        "Returns how many were written. Filesystem only: no rows are read or written, so a "
        "project whose SQLite is busy (or mid-render) is safe to backfill.",
        {"project_id", managed("runtime")}),
    routed<&list_shot_video_generations>(133, "list_shot_video_generations", Mode::Sync, "",
                                         {"project_id", "shot_id"}, ErrorRoad::DisplayText),
    routed<&read_shot_video_generation>(
        134, "read_shot_video_generation", Mode::Sync,
        " The clip as a data URL (a text that begins \"data:video/mp4;base64,\"): the video "
        "twin of `read_shot_generation`.",
        {"project_id", "generation_id"}, ErrorRoad::DisplayText),
    routed<&delete_shot_video_generation>(135, "delete_shot_video_generation", Mode::Sync, "",
                                          {"project_id", "generation_id"}, ErrorRoad::DisplayText),
    routed<&set_chosen_video>(
        136, "set_shot_chosen_video_generation", Mode::Sync,
        " Sets or clears the shot's chosen clip; a null `generation_id` clears it.",
        {"project_id", "shot_id", "generation_id"}, ErrorRoad::DisplayText),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::imagegen
