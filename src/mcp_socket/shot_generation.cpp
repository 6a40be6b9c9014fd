#include "mcp_socket/shot_generation.hpp"

#include <filesystem>
#include <utility>

namespace tolvane::mcp_socket {

wire::ShotGeneration to_shot_generation_under(const std::filesystem::path& shot_images,
                                              storyboard::StoryboardShotGeneration row) {
    std::optional<std::string> image_path;
    if (row.image_path) {
        // On POSIX, path::operator/ is the join wanted here: a component that
        // starts with "/" replaces the path, and an empty one leaves a
        // trailing separator.
        image_path = (shot_images / row.shot_id / *row.image_path).string();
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
