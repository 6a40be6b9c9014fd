/*
 * Derives the final and raw names of a narration, resolves them to paths in the project's audio
 * folder and removes the pair together.
 */
#include "audio/paragraph_audio_files.hpp"

#include <unistd.h>

#include "infra/paths.hpp"

namespace tolvane::audio {

namespace fs = std::filesystem;

std::string narration_file_name(std::string_view row_id) {
    return std::string(row_id) + ".wav";
}

std::string raw_audio_file_name(std::string_view final_name) {
    std::string out;
    std::size_t start = 0;
    // Continues after each match: "a.wav.wav" becomes "a.raw.wav.raw.wav". A name without ".wav"
    // comes back unchanged.
    for (std::size_t at; (at = final_name.find(".wav", start)) != std::string_view::npos;
         start = at + 4) {
        out.append(final_name.substr(start, at - start)).append(".raw.wav");
    }
    out.append(final_name.substr(start));
    return out;
}

std::set<fs::path> audio_paths(std::string_view project_id, const std::vector<std::string>& names) {
    std::set<fs::path> out;
    for (const std::string& name : names)
        out.insert(paths::project_audio_file_path(project_id, name));
    return out;
}

// unlink rather than fs::remove: a file that is already gone must count as a failure.
std::expected<void, IoError> remove_existing_file(const fs::path& path) {
    if (::unlink(path.c_str()) != 0) return std::unexpected(IoError::from_errno());
    return {};
}

void remove_narration_files(std::string_view project_id, std::string_view name,
                            const std::set<fs::path>& in_use) {
    const fs::path final_path = paths::project_audio_file_path(project_id, name);
    // One check guards both files, so the raw intermediate of a shared file stays as well. If the
    // raw name equals the final one, the second removal just finds nothing.
    if (in_use.contains(final_path)) return;
    (void)remove_existing_file(final_path);
    (void)remove_existing_file(
        paths::project_audio_file_path(project_id, raw_audio_file_name(name)));
}

}  // namespace tolvane::audio
