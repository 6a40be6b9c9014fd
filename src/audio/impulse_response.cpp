/*
 * Maps a preset to a file name and returns the first candidate path that exists. A name that isn't
 * in the table maps to the medium room, but a known preset whose file is absent gives no result
 * instead of another room's file.
 */
#include "audio/impulse_response.hpp"

#include <array>
#include <system_error>
#include <utility>
#include <vector>

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view FOLDER = "impulse-responses";

// mediumRoom has no entry, since the fallback name covers it. The views point at string literals,
// so returned names stay valid.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> PRESET_FILES = {{
    {"smallRoom", "small-room.wav"},
    {"largeRoom", "large-room.wav"},
    {"plate", "plate.wav"},
    {"cathedral", "cathedral.wav"},
}};
constexpr std::string_view MEDIUM_ROOM_FILE = "medium-room.wav";

}  // namespace

fs::path impulse_response_dev_dir() {
    return TOLVANE_AUDIO_DEV_DIR;
}

std::optional<std::string_view> impulse_response_file_name(std::string_view preset) {
    if (preset == "none") return std::nullopt;
    for (const auto& [name, file] : PRESET_FILES) {
        if (name == preset) return file;
    }
    return MEDIUM_ROOM_FILE;
}

std::optional<fs::path> resolve_impulse_response(const ImpulseResponsePlaces& places,
                                                 std::string_view preset) {
    const std::optional<std::string_view> file = impulse_response_file_name(preset);
    if (!file) return std::nullopt;
    std::vector<fs::path> candidates;
    if (places.resource_dir) {
        candidates.push_back(*places.resource_dir / "resources" / FOLDER / *file);
        candidates.push_back(*places.resource_dir / FOLDER / *file);
    }
    candidates.push_back(places.dev_dir / "resources" / FOLDER / *file);
    for (const fs::path& candidate : candidates) {
        // With the error_code overload, a path that can't be examined counts as absent and the
        // next one is tried; no filesystem_error is thrown.
        std::error_code error;
        if (fs::exists(candidate, error)) return candidate;
    }
    return std::nullopt;
}

}  // namespace tolvane::audio
