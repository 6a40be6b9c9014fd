#pragma once
// The tool bridge's record of one generation of a shot, as the shot listing
// answers it and the tool-server sidecar reads it back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"
#include "storyboard/generation_records.hpp"

namespace tolvane::mcp_socket {

struct ShotGeneration {
    std::string generation_id;
    // "generating", "rendered" or "error", as stored.
    std::string status;
    // Absolute: the shot's folder joined with the stored file name.
    std::optional<std::string> image_path;
    std::optional<std::int64_t> seed;
    // "cloud" or "comfyui".
    std::string backend;
    std::optional<std::string> error_message;
    std::string created_at;
};
BOOST_DESCRIBE_STRUCT(ShotGeneration, (),
                      (generation_id, status, image_path, seed, backend, error_message, created_at))

constexpr auto json_record(std::type_identity<ShotGeneration>) {
    using json::Flag;
    return json::record({}, json::field("image_path", Flag::SkipIfAbsent),
                        json::field("seed", Flag::SkipIfAbsent),
                        json::field("error_message", Flag::SkipIfAbsent));
}

// The image path is shot_images_dir(project_id) / shot_id / image_path: a
// stored absolute path comes out unchanged and an empty one as the shot's
// folder with a trailing "/". The file system is not consulted, so a row
// still generating already names the file its render will write. Never
// fails; any thread.
ShotGeneration to_shot_generation(std::string_view project_id,
                                  storyboard::StoryboardShotGeneration row);

}  // namespace tolvane::mcp_socket
