/*
 * Each read turns an id into a file path through the storyboard's lookup and encodes that file as
 * a data URL; a failed lookup returns before any file is read.
 */
#include "imagegen/stored_media_data_url.hpp"

#include "imagegen/media_data_url.hpp"
#include "storyboard/reference_image_rows.hpp"
#include "storyboard/shot_generations.hpp"
#include "storyboard/shot_videos.hpp"

namespace tolvane::imagegen {

Result<std::string> read_shot_generation(std::string_view project_id,
                                         std::string_view generation_id) {
    return media_data_url(TRY(storyboard::shot_generation_file(project_id, generation_id)),
                          "image/png");
}

Result<std::string> read_shot_video_generation(std::string_view project_id,
                                               std::string_view clip_id) {
    // The type is a constant, not detected from the content, so it has to change together with the
    // format clips are stored in.
    return media_data_url(TRY(storyboard::shot_video_generation_file(project_id, clip_id)),
                          "video/mp4");
}

Result<std::string> read_asset_reference_image(std::string_view project_id,
                                               std::string_view image_id) {
    return media_data_url(TRY(storyboard::reference_image_file(project_id, image_id)), "image/png");
}

}  // namespace tolvane::imagegen
