// The catalogue lines of the audio commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/input_records.hpp"
#include "audio/media_records.hpp"
#include "audio/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

// Positions are global to the merged catalogue, not local to this table. These lines hold 73 to
// 79, 85 and 87 to 91, so 80 to 84 and 86 have to come from other tables passed to
// CommandTable::merge, which otherwise stops with "no command at position 80". In each entry the
// first template argument is the result and the rest line up in order with the names in braces:
// read_audio_peaks pairs std::string with file_path and std::uint32_t with buckets. Where
// neighbours share a type, as project_id and speaker_id do, the types cannot reveal a swapped pair
// of names.
constexpr command::Command LINES[] = {
    unbuilt<Fallible<tolvane::audio::Speaker>, tolvane::audio::SaveSpeakerInput>(
        73, "save_speaker", Mode::Sync, "narration and audio", " Save or update a speaker profile",
        {"input"}),
    unbuilt<Fallible<std::vector<tolvane::audio::Speaker>>, std::string>(
        74, "list_speakers", Mode::Sync, "narration and audio", " List all speakers for a project",
        {"project_id"}),
    unbuilt<Fallible<Unit>, std::string, std::string>(
        75, "delete_speaker", Mode::Sync, "narration and audio",
        " Delete a speaker and all associated audio files", {"project_id", "speaker_id"}),
    unbuilt<Fallible<std::vector<tolvane::audio::AudioFile>>, std::string, std::string>(
        76, "list_audio_files", Mode::Sync, "narration and audio",
        " List audio files for a speaker", {"project_id", "speaker_id"}),
    unbuilt<Fallible<std::vector<tolvane::audio::AudioFile>>, std::string>(
        77, "list_all_audio_files", Mode::Sync, "narration and audio",
        " List all audio files for a project (across all speakers)", {"project_id"}),
    unbuilt<Fallible<std::string>, std::string>(
        78, "read_audio_file", Mode::Sync, "narration and audio",
        " Reads an audio file from disk and returns it as a base64 data URL. The web "
        "interface plays audio from this URL because the asset protocol does not work for "
        "audio elements on all platforms.",
        {"file_path"}),
    unbuilt<Fallible<tolvane::audio::AudioPeaks>, std::string, std::uint32_t>(
        79, "read_audio_peaks", Mode::Sync, "narration and audio",
        " Reads a WAV file from disk and returns its waveform summary over the requested "
        "number of buckets; on Linux the webview never receives the samples themselves.",
        {"file_path", "buckets"}),
    unbuilt<Fallible<Unit>, std::string, std::string>(
        85, "delete_audio_file", Mode::Sync, "narration and audio",
        " Delete an audio file from disk and database", {"project_id", "audio_file_id"}),
    unbuilt<Fallible<std::vector<tolvane::audio::RefAudioInfo>>>(
        87, "list_ref_audios", Mode::Sync, "narration and audio",
        " List all saved reference audio files with display names.", {}),
    unbuilt<Fallible<std::string>, std::string>(
        88, "resolve_ref_audio_path", Mode::Sync, "narration and audio",
        " Resolve a ref audio filename to its full path in ~/tolvane/studio/voices/. If the "
        "input is already an absolute path, returns it as-is.",
        {"filename"}),
    unbuilt<Fallible<Unit>, std::string, std::string>(
        89, "rename_ref_audio", Mode::Sync, "narration and audio",
        " Rename a ref audio's display name in metadata.", {"filename", "display_name"}),
    unbuilt<Fallible<std::string>>(
        90, "get_audio_preview_dir", Mode::Sync, "narration and audio",
        " Get the audio preview directory path (for writing temp preview files).", {}),
    unbuilt<Fallible<tolvane::audio::RefAudioValidation>, std::string>(
        91, "validate_ref_audio", Mode::Sync, "narration and audio",
        " Validate a WAV file for use as voice-cloning reference audio. Checks format, sample "
        "format (16-bit PCM or 32-bit float), duration (5-15s), and size (≤50 MB).",
        {"path"}),
};

}  // namespace

// The span is a view of the 13 entries and copies none of them. CommandTable::merge goes on to
// store the address of each entry, which works because LINES is a namespace-scope array that lives
// as long as the program. Returning a view of a local array or of a temporary vector would leave
// the merged table with dangling pointers. The length is taken from the array, so a new entry
// needs no change here.
std::span<const command::Command> audio_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
