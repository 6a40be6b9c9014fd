/*
 * Decides whether a path given to the codec command lies in a folder it may read from or write to.
 * The path is first made absolute with its links followed, and then compared with each allowed
 * root, which is resolved the same way. What comes back is the resolved path, so the caller opens
 * the location that was tested.
 */
#include "local_tts_codec/audio_places.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "infra/paths.hpp"

namespace tolvane::local_tts_codec {
namespace {

namespace fs = std::filesystem;

// Absolute, "." and ".." folded, the links of the existing part followed.
std::optional<fs::path> resolved(const fs::path& path) {
    // The error-code overloads keep file system failures from throwing; they become none, which
    // the callers answer with their usual refusal. The weak form accepts a missing tail, so an
    // output file need not exist yet.
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) return std::nullopt;
    fs::path canonical = fs::weakly_canonical(absolute, error);
    if (error) return std::nullopt;
    return canonical;
}

// The part of `path` below `root`, when `path` lies strictly inside it.
std::optional<fs::path> below(const fs::path& root, const fs::path& path) {
    auto base = resolved(root);
    if (!base) return std::nullopt;
    // Compares whole components, not characters: /data/voices2/a.wav is not below /data/voices.
    // Only the root is resolved here, so the path must already be. A path equal to the root gives
    // none.
    auto [root_end, path_at] = std::mismatch(base->begin(), base->end(), path.begin(), path.end());
    if (root_end != base->end() || path_at == path.end()) return std::nullopt;
    fs::path rest;
    for (; path_at != path.end(); ++path_at) rest /= *path_at;
    return rest;
}

bool in_folder(const fs::path& root, const fs::path& path) {
    return below(root, path).has_value();
}

// projects/{id}/.studio/audio/{file...}
bool in_project_audio(const fs::path& projects_dir, const fs::path& path) {
    auto rest = below(projects_dir, path);
    if (!rest) return false;
    // The remainder is never empty, so its first part can be read at once. p1/.studio/audio/a.wav
    // passes if p1 is a valid id; p1/.studio/audio alone does not, as a file part must follow.
    auto part = rest->begin();
    const std::string id = part->string();
    if (!paths::is_valid_project_id(id)) return false;
    if (++part == rest->end() || *part != paths::STUDIO_DIR_NAME) return false;
    if (++part == rest->end() || *part != "audio") return false;
    return ++part != rest->end();
}

}  // namespace

AudioPlaces data_audio_places() {
    return {.voices_dir = paths::voices_dir(),
            .projects_dir = paths::projects_dir(),
            .preview_dir = paths::audio_preview_dir()};
}

TextResult<fs::path> resolve_reference_path(const AudioPlaces& places, std::string_view path) {
    auto target = resolved(fs::path(path));
    if (target &&
        (in_folder(places.voices_dir, *target) || in_project_audio(places.projects_dir, *target))) {
        return *target;
    }
    return std::unexpected(fmt::format(
        "reference audio must be in the voices folder or a project's audio folder: '{}'", path));
}

TextResult<fs::path> resolve_output_path(const AudioPlaces& places, std::string_view path) {
    auto target = resolved(fs::path(path));
    // The voices folder is not among these places: shared recordings can be read through here but
    // not written.
    if (target && (in_project_audio(places.projects_dir, *target) ||
                   in_folder(places.preview_dir, *target))) {
        return *target;
    }
    return std::unexpected(fmt::format(
        "output path must be in a project's audio folder or the audio preview folder: '{}'", path));
}

}  // namespace tolvane::local_tts_codec
