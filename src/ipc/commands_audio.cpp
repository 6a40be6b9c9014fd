// The catalogue lines of the audio commands whose subsystem is not built yet.

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/input_records.hpp"
#include "audio/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<std::vector<tolvane::audio::ParagraphAudio>>, std::string, std::string>(
        137, "list_paragraph_audio", Mode::Sync, "narration and audio",
        " Lists all paragraph narration entries of a document file. It also starts the codec "
        "engine's pre-warm without waiting for it: the audio editor loading a file's "
        "narration lanes is the sign that the user is about to generate, which makes this the "
        "lazy trigger point rather than start-up.",
        {"project_id", "file_path"}),
    unbuilt<Fallible<Unit>, std::string, std::string, std::string>(
        138, "delete_paragraph_audio", Mode::Sync, "narration and audio",
        " Delete a paragraph audio record and its WAV file",
        {"project_id", "paragraph_id", "file_path"}),
    unbuilt<Fallible<Unit>, std::string, std::string, std::string, std::optional<double>>(
        139, "update_pause_after", Mode::Sync, "narration and audio",
        " Update the pause_after_secs value for a paragraph audio entry. Pass `null` to "
        "remove the pause.",
        {"project_id", "file_path", "paragraph_id", "pause_after_secs"}),
    unbuilt<Fallible<Unit>, std::string, std::string, std::string, std::optional<std::string>>(
        140, "update_paragraph_text", Mode::Sync, "narration and audio",
        " Update the override_text for a paragraph audio entry. Pass `null` to clear the "
        "override (revert to source doc text).",
        {"project_id", "file_path", "paragraph_id", "override_text"}),
    unbuilt<Fallible<std::vector<tolvane::audio::ParagraphAudio>>, std::string, std::string,
            std::vector<tolvane::audio::ParagraphSyncEntry>>(
        141, "sync_paragraph_audio", Mode::Sync, "narration and audio",
        " Sync paragraph audio state with the current document. Given the current paragraphs "
        "from the TipTap doc, this command: - Creates `pending` entries for new paragraphs - "
        "Marks entries as `stale` if their text hash changed - Deletes orphaned entries "
        "(paragraphs removed from doc) Returns the updated list of all paragraph audio "
        "entries for the file.",
        {"project_id", "file_path", "paragraphs"}),
    unbuilt<Fallible<tolvane::audio::ParagraphAudio>, tolvane::audio::GenerateParagraphTtsInput>(
        142, "generate_paragraph_tts", Mode::Async, "narration and audio",
        " Narrates a single paragraph: synthesises its text with the local speech engines "
        "(the codec engine, cloning the speaker's reference audio, when the speaker's voice "
        "is \"__clone__\", else the zarozav engine), saves the WAV file, updates the "
        "paragraph's narration entry and returns it. The tool bridge's narration route "
        "performs the same operation.",
        {"input"}),
};

}  // namespace

std::span<const command::Command> audio_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
