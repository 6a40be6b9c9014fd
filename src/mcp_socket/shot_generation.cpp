#include "mcp_socket/shot_generation.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace tolvane::mcp_socket {
namespace {

// Joins `part` onto `path` as path::operator/ does on POSIX: a part that
// starts with "/" replaces the path, and an empty one leaves a trailing
// separator. Done on the text, since a listing joins a path for every still.
void join(std::string& path, std::string_view part) {
    if (part.starts_with('/')) {
        path.assign(part);
        return;
    }
    if (!path.empty() && !path.ends_with('/')) path += '/';
    path += part;
}

}  // namespace

wire::ShotGeneration to_shot_generation_under(const std::filesystem::path& shot_images,
                                              storyboard::StoryboardShotGeneration row) {
    std::optional<std::string> image_path;
    if (row.image_path) {
        image_path = shot_images.native();
        join(*image_path, row.shot_id);
        join(*image_path, *row.image_path);
    }
    return wire::ShotGeneration{
        .generation_id = std::move(row.id),
        .status = std::move(row.status),
        .image_path = std::move(image_path),
        .seed = row.seed_used,
        .backend = std::move(row.backend),
        .error_message = std::move(row.error_message),
        .created_at = std::move(row.created_at),
    };
}

}  // namespace tolvane::mcp_socket
