// Signatures of the audio commands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/input_records.hpp"
#include "audio/media_records.hpp"
#include "audio/records.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/command_describe.hpp"

namespace tolvane::ipc {
namespace {

constexpr Argument get_tts_content_args[] = {{"content"}};
constexpr Argument save_speaker_args[] = {{"input"}};
constexpr Argument list_speakers_args[] = {{"project_id"}};
constexpr Argument delete_speaker_args[] = {{"project_id"}, {"speaker_id"}};
constexpr Argument list_audio_files_args[] = {{"project_id"}, {"speaker_id"}};
constexpr Argument list_all_audio_files_args[] = {{"project_id"}};
constexpr Argument read_audio_file_args[] = {{"file_path"}};
constexpr Argument read_audio_peaks_args[] = {{"file_path"}, {"buckets"}};
constexpr Argument play_audio_native_args[] = {{"file_path"}, {"skip_cleanup"}};
constexpr Argument speak_text_args[] = {{"text"}};
constexpr Argument delete_audio_file_args[] = {{"project_id"}, {"audio_file_id"}};
constexpr Argument apply_audio_effects_args[] = {{"input_path"}, {"output_path"}, {"fx_config"}};
constexpr Argument resolve_ref_audio_path_args[] = {{"filename"}};
constexpr Argument rename_ref_audio_args[] = {{"filename"}, {"display_name"}};
constexpr Argument validate_ref_audio_args[] = {{"path"}};
constexpr Argument list_paragraph_audio_args[] = {{"project_id"}, {"file_path"}};
constexpr Argument delete_paragraph_audio_args[] = {
    {"project_id"}, {"paragraph_id"}, {"file_path"}};
constexpr Argument update_pause_after_args[] = {
    {"project_id"}, {"file_path"}, {"paragraph_id"}, {"pause_after_secs"}};
constexpr Argument update_paragraph_text_args[] = {
    {"project_id"}, {"file_path"}, {"paragraph_id"}, {"override_text"}};
constexpr Argument sync_paragraph_audio_args[] = {{"project_id"}, {"file_path"}, {"paragraphs"}};
constexpr Argument generate_paragraph_tts_args[] = {{"input"}};

constexpr CommandLine LINES[] = {
    {72, "get_tts_content", Mode::Sync, "project store",
     " Produces narration-ready text from a document's content: every @reference is replaced by "
     "its plain text (for example \"@potion\" becomes \"potion\"), the TTS:SKIP markers are "
     "removed together with the content between them, and the cleaned text is returned, ready for "
     "speech synthesis.",
     std::span<const Argument>(get_tts_content_args),
     &describe<Fallible<std::string>, std::string>},
    {73, "save_speaker", Mode::Sync, "narration and audio", " Save or update a speaker profile",
     std::span<const Argument>(save_speaker_args),
     &describe<Fallible<tolvane::audio::Speaker>, tolvane::audio::SaveSpeakerInput>},
    {74, "list_speakers", Mode::Sync, "narration and audio", " List all speakers for a project",
     std::span<const Argument>(list_speakers_args),
     &describe<Fallible<std::vector<tolvane::audio::Speaker>>, std::string>},
    {75, "delete_speaker", Mode::Sync, "narration and audio",
     " Delete a speaker and all associated audio files",
     std::span<const Argument>(delete_speaker_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {76, "list_audio_files", Mode::Sync, "narration and audio", " List audio files for a speaker",
     std::span<const Argument>(list_audio_files_args),
     &describe<Fallible<std::vector<tolvane::audio::AudioFile>>, std::string, std::string>},
    {77, "list_all_audio_files", Mode::Sync, "narration and audio",
     " List all audio files for a project (across all speakers)",
     std::span<const Argument>(list_all_audio_files_args),
     &describe<Fallible<std::vector<tolvane::audio::AudioFile>>, std::string>},
    {78, "read_audio_file", Mode::Sync, "narration and audio",
     " Reads an audio file from disk and returns it as a base64 data URL. The web interface plays "
     "audio from this URL because the asset protocol does not work for audio elements on all "
     "platforms.",
     std::span<const Argument>(read_audio_file_args),
     &describe<Fallible<std::string>, std::string>},
    {79, "read_audio_peaks", Mode::Sync, "narration and audio",
     " Reads a WAV file from disk and returns its waveform summary over the requested number of "
     "buckets; on Linux the webview never receives the samples themselves.",
     std::span<const Argument>(read_audio_peaks_args),
     &describe<Fallible<tolvane::audio::AudioPeaks>, std::string, std::uint32_t>},
    {80, "play_audio_native", Mode::Async, "narration and audio",
     " Plays an audio file with the system's audio player; on Linux it tries `pw-play`, then "
     "`aplay`, then `paplay`.",
     std::span<const Argument>(play_audio_native_args),
     &describe<Fallible<Unit>, std::string, std::optional<bool>>},
    {81, "stop_audio_native", Mode::Async, "narration and audio",
     " Stop the currently playing native audio.", std::span<const Argument>(),
     &describe<Fallible<Unit>>},
    {82, "speak_text", Mode::Async, "narration and audio",
     " Speak text aloud using the system TTS engine. Stores the child process in "
     "AudioPlaybackState so stop_speaking / is_speaking work. Returns immediately after spawning "
     "(does not wait for speech to complete).",
     std::span<const Argument>(speak_text_args), &describe<Fallible<Unit>, std::string>},
    {83, "stop_speaking", Mode::Async, "narration and audio", " Stop any active TTS speech.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {84, "is_speaking", Mode::Async, "narration and audio",
     " Check whether TTS is still actively speaking.", std::span<const Argument>(),
     &describe<Fallible<bool>>},
    {85, "delete_audio_file", Mode::Sync, "narration and audio",
     " Delete an audio file from disk and database",
     std::span<const Argument>(delete_audio_file_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {86, "apply_audio_effects", Mode::Async, "narration and audio",
     " Applies audio effects (reverb, presence boost, normalisation, silence trimming) to a WAV "
     "file: takes an input path and the effects configuration as JSON text and writes the "
     "processed result to the output path. It runs the effects chain of the ffmpeg sidecar on "
     "every platform; on any failure the raw input is copied through, so that the caller always "
     "gets an output.",
     std::span<const Argument>(apply_audio_effects_args),
     &describe<Fallible<Unit>, std::string, std::string, std::string>},
    {87, "list_ref_audios", Mode::Sync, "narration and audio",
     " List all saved reference audio files with display names.", std::span<const Argument>(),
     &describe<Fallible<std::vector<tolvane::audio::RefAudioInfo>>>},
    {88, "resolve_ref_audio_path", Mode::Sync, "narration and audio",
     " Resolve a ref audio filename to its full path in ~/tolvane/studio/voices/. If the input is "
     "already an absolute path, returns it as-is.",
     std::span<const Argument>(resolve_ref_audio_path_args),
     &describe<Fallible<std::string>, std::string>},
    {89, "rename_ref_audio", Mode::Sync, "narration and audio",
     " Rename a ref audio's display name in metadata.",
     std::span<const Argument>(rename_ref_audio_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {90, "get_audio_preview_dir", Mode::Sync, "narration and audio",
     " Get the audio preview directory path (for writing temp preview files).",
     std::span<const Argument>(), &describe<Fallible<std::string>>},
    {91, "validate_ref_audio", Mode::Sync, "narration and audio",
     " Validate a WAV file for use as voice-cloning reference audio. Checks format, sample format "
     "(16-bit PCM or 32-bit float), duration (5-15s), and size (≤50 MB).",
     std::span<const Argument>(validate_ref_audio_args),
     &describe<Fallible<tolvane::audio::RefAudioValidation>, std::string>},
    {137, "list_paragraph_audio", Mode::Sync, "narration and audio",
     " Lists all paragraph narration entries of a document file. It also starts the codec engine's "
     "pre-warm without waiting for it: the audio editor loading a file's narration lanes is the "
     "sign that the user is about to generate, which makes this the lazy trigger point rather than "
     "start-up.",
     std::span<const Argument>(list_paragraph_audio_args),
     &describe<Fallible<std::vector<tolvane::audio::ParagraphAudio>>, std::string, std::string>},
    {138, "delete_paragraph_audio", Mode::Sync, "narration and audio",
     " Delete a paragraph audio record and its WAV file",
     std::span<const Argument>(delete_paragraph_audio_args),
     &describe<Fallible<Unit>, std::string, std::string, std::string>},
    {139, "update_pause_after", Mode::Sync, "narration and audio",
     " Update the pause_after_secs value for a paragraph audio entry. Pass `null` to remove the "
     "pause.",
     std::span<const Argument>(update_pause_after_args),
     &describe<Fallible<Unit>, std::string, std::string, std::string, std::optional<double>>},
    {140, "update_paragraph_text", Mode::Sync, "narration and audio",
     " Update the override_text for a paragraph audio entry. Pass `null` to clear the override "
     "(revert to source doc text).",
     std::span<const Argument>(update_paragraph_text_args),
     &describe<Fallible<Unit>, std::string, std::string, std::string, std::optional<std::string>>},
    {141, "sync_paragraph_audio", Mode::Sync, "narration and audio",
     " Sync paragraph audio state with the current document. Given the current paragraphs from the "
     "TipTap doc, this command: - Creates `pending` entries for new paragraphs - Marks entries as "
     "`stale` if their text hash changed - Deletes orphaned entries (paragraphs removed from doc) "
     "Returns the updated list of all paragraph audio entries for the file.",
     std::span<const Argument>(sync_paragraph_audio_args),
     &describe<Fallible<std::vector<tolvane::audio::ParagraphAudio>>, std::string, std::string,
               std::vector<tolvane::audio::ParagraphSyncEntry>>},
    {142, "generate_paragraph_tts", Mode::Async, "narration and audio",
     " Narrates a single paragraph: synthesises its text with the local speech engines (the codec "
     "engine, cloning the speaker's reference audio, when the speaker's voice is \"__clone__\", "
     "else the zarozav engine), saves the WAV file, updates the paragraph's narration entry and "
     "returns it. The tool bridge's narration route performs the same operation.",
     std::span<const Argument>(generate_paragraph_tts_args),
     &describe<Fallible<tolvane::audio::ParagraphAudio>,
               tolvane::audio::GenerateParagraphTtsInput>},
};

}  // namespace

std::span<const CommandLine> audio_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
