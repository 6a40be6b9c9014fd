/*
 * Imports, lists and renames reference recordings. An import reads and checks the source, stores
 * the bytes under a fresh uuid and then records the display name; listing joins the folder's files
 * with the metadata by file name. The folder decides what exists and the metadata only supplies
 * names, so a member without a file is not listed, while a ".wav" file without a member still is.
 */
#include "audio/ref_audio.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "audio/ref_audio_metadata.hpp"
#include "audio/ref_audio_validation.hpp"
#include "infra/atomic_write.hpp"
#include "infra/file_bytes.hpp"
#include "infra/io_error.hpp"
#include "infra/paths.hpp"
#include "infra/utf8.hpp"
#include "infra/uuid.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

std::string os_text(const std::error_code& error) {
    return IoError::from_error_code(error).message();
}

// The UTF-8 text of a path part, none when it is empty or not UTF-8.
std::optional<std::string> utf8_part(const fs::path& part) {
    const std::string& text = part.native();
    if (text.empty() || !utf8::is_valid(text)) return std::nullopt;
    return text;
}

// Only a WAV file that validate_ref_audio accepts can clone a voice: the
// bytes are checked before any of them reach the voices folder, and one it
// refuses is refused in its words.
TextResult<std::string> read_wav_source(const fs::path& source) {
    // The checked bytes are the ones handed back and later stored, so the source is not opened
    // again and a change to it after the check cannot reach the voices folder.
    auto bytes = read_file_bytes(source, REF_AUDIO_MAX_BYTES);
    if (!bytes) return std::unexpected("failed to copy ref audio: " + bytes.error().message());
    if (auto checked = check_ref_audio_bytes(*bytes); !checked)
        return std::unexpected(std::move(checked.error().message));
    return std::move(*bytes);
}

}  // namespace

TextResult<std::string> import_ref_audio(std::string_view source_text) {
    const fs::path source(source_text);
    const fs::path folder = paths::voices_dir();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected("failed to create voices dir: " + os_text(error));

    // "/tmp/Narrator 1.wav" gives "Narrator 1". A stem that is not UTF-8 falls back to "voice",
    // since the name ends up in JSON text.
    const std::string display_name = utf8_part(source.stem()).value_or("voice");
    const std::optional<std::string> dotted = utf8_part(source.extension());
    // The extension comes with its dot: ".wav" becomes "wav". A source named "take." has the
    // extension "." and gets "wav", as does a name without one.
    const std::string extension = dotted && *dotted != "." ? dotted->substr(1) : "wav";
    const std::string filename = uuid_v4() + "." + extension;

    const std::string bytes = TRY(read_wav_source(source));
    // Whole or not at all, so the list never shows half a recording.
    if (auto written = write_file_atomically(folder / filename, bytes, IfExists::Refuse);
        !written) {
        return std::unexpected("failed to copy ref audio: " + written.error().message());
    }

    // Runs only after the file is stored, so a failed copy leaves no member behind. If the
    // metadata write fails, the import still succeeds and the recording goes by its short name.
    update_ref_audio_metadata([&](RefAudioMetadata& members) {
        members[filename] = RefAudioMeta{.display_name = display_name, .conds_file = std::nullopt};
    });
    return filename;
}

TextResult<std::vector<RefAudioInfo>> list_ref_audios() {
    const fs::path folder = paths::voices_dir();
    std::error_code error;
    if (!fs::exists(folder, error)) return std::vector<RefAudioInfo>{};
    const RefAudioMetadata members = load_ref_audio_metadata();

    fs::directory_iterator entries(folder, error);
    if (error) return std::unexpected("failed to read voices dir: " + os_text(error));
    std::vector<RefAudioInfo> recordings;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) break;
        const fs::path& path = entries->path();
        const std::string filename = path.filename().native();
        // metadata.json lies in the same folder and drops out here by its extension.
        if (path.extension() != ".wav" || !utf8::is_valid(filename)) continue;
        const auto member = members.find(filename);
        // Without a member, "3f2a91bc-04de.wav" is shown as "3f2a91bc".
        recordings.push_back(
            RefAudioInfo{.filename = filename,
                         .display_name = member != members.end()
                                             ? member->second.display_name
                                             : std::string(utf8::first_characters(filename, 8))});
    }
    // Equal display names keep the order of the directory iteration, which the standard leaves
    // unspecified.
    std::ranges::stable_sort(recordings, {}, &RefAudioInfo::display_name);
    return recordings;
}

void rename_ref_audio(std::string_view filename, std::string_view display_name) {
    update_ref_audio_metadata([&](RefAudioMetadata& members) {
        // operator[] adds a member when the file has none, so a recording listed under its short
        // name can be renamed too.
        RefAudioMeta& member = members[std::string(filename)];
        member.display_name = display_name;
    });
}

std::string resolve_ref_audio_path(std::string_view filename) {
    if (filename.find_first_of("/\\") != std::string_view::npos) return std::string(filename);
    return utf8::to_lossy((paths::voices_dir() / filename).native());
}

KindedResult<std::string> get_audio_preview_dir() {
    const fs::path folder = paths::audio_preview_dir();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return std::unexpected(
            Rejection::refused_by_os("failed to create audio_preview dir: ", error));
    }
    return utf8::to_lossy(folder.native());
}

}  // namespace tolvane::audio
