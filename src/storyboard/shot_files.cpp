/*
 * Builds the names and project-relative paths of a shot's generated files from ids and stored
 * names, by string work alone. The attach functions join the shots folder, the shot's id and a
 * file name: shot "s1" with still "g1" and no stored name gives
 * ".studio/storyboard/shots/s1/g1.png".
 */
#include "storyboard/shot_files.hpp"

#include <optional>

namespace tolvane::storyboard {
namespace {

// The stored name, else the name the run stores under.
std::string_view stored_or(const std::optional<std::string>& stored, std::string_view fallback) {
    // The result is a view, and the callers pass a temporary string as fallback. It stays valid
    // because project_path copies it within the same full expression; keeping the view in a
    // variable would leave it dangling.
    return stored && !stored->empty() ? std::string_view(*stored) : fallback;
}

std::string project_path(std::string_view shot_id, std::string_view name) {
    return std::string(SHOTS_FOLDER) + "/" + shot_folder_entry(shot_id, name);
}

}  // namespace

std::string still_file_name(std::string_view generation_id) {
    return std::string(generation_id) + ".png";
}

std::string clip_file_name(std::string_view clip_id) {
    return std::string(clip_id) + ".mp4";
}

std::string poster_file_name(std::string_view clip_id) {
    return std::string(clip_id) + ".poster.jpg";
}

std::filesystem::path thumbnail_path(const std::filesystem::path& still) {
    // Only the last extension is replaced, and replace_extension adds the missing dot: "g1.png"
    // becomes "g1.thumb.jpg".
    return std::filesystem::path(still).replace_extension("thumb.jpg");
}

std::string shot_folder_entry(std::string_view shot_id, std::string_view name) {
    return std::string(shot_id) + "/" + std::string(name);
}

void attach_file_paths(StoryboardShotGeneration& still) {
    still.file_path =
        project_path(still.shot_id, stored_or(still.image_path, still_file_name(still.id)));
    // Derived from file_path, so that must be set first; generic_string keeps forward slashes on
    // every platform.
    still.thumb_path = thumbnail_path(still.file_path).generic_string();
}

void attach_file_paths(StoryboardShot& shot) {
    if (!shot.chosen_generation_id || shot.chosen_generation_id->empty()) return;
    shot.chosen_file_path = project_path(shot.id, still_file_name(*shot.chosen_generation_id));
    shot.chosen_thumb_path = thumbnail_path(*shot.chosen_file_path).generic_string();
}

void attach_file_paths(StoryboardShotVideoGeneration& clip) {
    clip.video_file_path =
        project_path(clip.shot_id, stored_or(clip.video_path, clip_file_name(clip.id)));
    clip.poster_file_path =
        project_path(clip.shot_id, stored_or(clip.poster_path, poster_file_name(clip.id)));
}

}  // namespace tolvane::storyboard
