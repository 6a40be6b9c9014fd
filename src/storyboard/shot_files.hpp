#pragma once
// The layout of a shot's generated files: the shots folder inside the
// project, one folder per shot, and the names of each generation's still,
// thumbnail, clip and poster. The runs store under these names, the
// thumbnails and the deletes find the files by them, and the records carry
// the project-relative paths the interface shows. Computes only; nothing is
// checked or created. Threads: any.

#include <filesystem>
#include <string>
#include <string_view>

#include "storyboard/generation_records.hpp"
#include "storyboard/shot_records.hpp"

namespace tolvane::storyboard {

// The shots folder, relative to the project folder.
inline constexpr std::string_view SHOTS_FOLDER = ".studio/storyboard/shots";

// The name a generation's file is stored under in its shot's folder, by its id:
// "{id}.png", "{id}.mp4" and "{id}.poster.jpg".
std::string still_file_name(std::string_view generation_id);
std::string clip_file_name(std::string_view clip_id);
std::string poster_file_name(std::string_view clip_id);

// The thumbnail beside a still: the still's extension replaced by ".thumb.jpg".
std::filesystem::path thumbnail_path(const std::filesystem::path& still);

// "{shot_id}/{name}": a file of a shot's folder, relative to the shots folder.
std::string shot_folder_entry(std::string_view shot_id, std::string_view name);

// Fills file_path and thumb_path (a still) or video_file_path and
// poster_file_path (a clip) from the row's stored names; an absent or empty
// name stands for the name the run stores under.
void attach_file_paths(StoryboardShotGeneration& still);
void attach_file_paths(StoryboardShotVideoGeneration& clip);
// Fills chosen_file_path and chosen_thumb_path when the shot has chosen a
// still: the shot names only the generation, so the name its run stores it
// under.
void attach_file_paths(StoryboardShot& shot);

}  // namespace tolvane::storyboard
