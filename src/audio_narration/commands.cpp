// The narration module's command table. The store's bodies run on the event
// loop with the real clock; the narration, which waits for the engines, on a
// thread of its own.

#include "audio_narration/commands.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/paragraph_audio.hpp"
#include "audio_narration/narration_state.hpp"
#include "audio_narration/paragraph_narration.hpp"
#include "command/routed.hpp"

namespace tolvane::audio::narration {
namespace {

using command::managed;
using command::Mode;
using command::routed;
using std::string_view;

// The project and file come from the caller, while the narration state is the managed object named
// in the table. It is needed here only for the prewarm; the rows come from the store.
KindedResult<std::vector<ParagraphAudio>> list_paragraph_audio(string_view project_id,
                                                               string_view file_path,
                                                               NarrationState& narration) {
    // The test matters because calling an empty std::function throws, so a state built without a
    // prewarm can still list. The start comes before the query, so a listing that then fails has
    // triggered it all the same.
    if (narration.start_codec_prewarm) narration.start_codec_prewarm();
    auto rows = query_paragraph_audio(project_id, file_path);
    if (!rows) return std::unexpected(display_rejection(rows.error()));
    return std::move(*rows);
}

// The paragraph comes before the file here, the reverse of the two update commands. Both are
// string views, so a swapped pair would compile and look for the wrong entry; the names in the
// table follow this same order.
KindedResult<void> delete_paragraph_audio(string_view project_id, string_view paragraph_id,
                                          string_view file_path) {
    auto reset = reset_paragraph_audio(project_id, paragraph_id, file_path, system_clock());
    if (!reset) return std::unexpected(display_rejection(reset.error()));
    return {};
}

// The suffix keeps the wrapper apart from the store function it calls, and the table registers it
// without the suffix. An empty optional removes the pause, whereas 0.0 is passed on as a value.
KindedResult<void> update_pause_after_command(string_view project_id, string_view file_path,
                                              string_view paragraph_id,
                                              std::optional<double> pause_after_secs) {
    return update_pause_after(project_id, file_path, paragraph_id, pause_after_secs,
                              system_clock());
}

// Clearing the override takes an empty optional; an empty string reaches the store as a different
// value.
KindedResult<void> update_paragraph_text_command(string_view project_id, string_view file_path,
                                                 string_view paragraph_id,
                                                 const std::optional<std::string>& override_text) {
    return update_paragraph_text(project_id, file_path, paragraph_id, override_text,
                                 system_clock());
}

// The list has to hold all the current paragraphs of the file: entries whose paragraph is not in
// it count as orphaned and are deleted, so a partial list would lose narration.
KindedResult<std::vector<ParagraphAudio>> sync_paragraph_audio_command(
    string_view project_id, string_view file_path,
    const std::vector<ParagraphSyncEntry>& paragraphs) {
    return sync_paragraph_audio(project_id, file_path, paragraphs, system_clock());
}

// The interface is answered the failure's text, and what the work lacked;
// the cause is the tool bridge's.
KindedResult<ParagraphAudio> generate_paragraph_tts(const GenerateParagraphTtsInput& input,
                                                    NarrationState& narration) {
    // The locks are those of the shared state, not of this call, so two calls for the same
    // paragraph meet at the same lock.
    auto narrated = generate_paragraph_tts_inner(input, narration.services, narration.locks);
    // A failure made by missing_reference carries "reference_audio" and is answered as unavailable
    // with that word; one that lacks nothing is answered with its text alone.
    if (!narrated) return std::unexpected(narrated.error().rejection());
    return std::move(*narrated);
}

// Each entry gives a number, the public name, the mode, the description and the argument names.
// The names are matched to the function's parameters by position, so changing a signature means
// changing its list in the same order. Only the narration is Waiting: it blocks on locks and
// engines, which would hold up the event loop that runs the Sync entries.
constexpr command::Command COMMANDS[] = {
    routed<&list_paragraph_audio>(
        137, "list_paragraph_audio", Mode::Sync,
        " Lists all paragraph narration entries of a document file. It also starts the codec "
        "engine's pre-warm without waiting for it: the audio editor loading a file's "
        "narration lanes is the sign that the user is about to generate, which makes this the "
        "lazy trigger point rather than start-up.",
        {"project_id", "file_path", managed("narration")}),
    routed<&delete_paragraph_audio>(138, "delete_paragraph_audio", Mode::Sync,
                                    " Delete a paragraph audio record and its WAV file",
                                    {"project_id", "paragraph_id", "file_path"}),
    routed<&update_pause_after_command>(
        139, "update_pause_after", Mode::Sync,
        " Update the pause_after_secs value for a paragraph audio entry. Pass `null` to "
        "remove the pause.",
        {"project_id", "file_path", "paragraph_id", "pause_after_secs"}),
    routed<&update_paragraph_text_command>(
        140, "update_paragraph_text", Mode::Sync,
        " Update the override_text for a paragraph audio entry. Pass `null` to clear the "
        "override (revert to source doc text).",
        {"project_id", "file_path", "paragraph_id", "override_text"}),
    routed<&sync_paragraph_audio_command>(
        141, "sync_paragraph_audio", Mode::Sync,
        " Sync paragraph audio state with the current document. Given the current paragraphs "
        "from the TipTap doc, this command: - Creates `pending` entries for new paragraphs - "
        "Marks entries as `stale` if their text hash changed - Deletes orphaned entries "
        "(paragraphs removed from doc) Returns the updated list of all paragraph audio "
        "entries for the file.",
        {"project_id", "file_path", "paragraphs"}),
    routed<&generate_paragraph_tts>(
        142, "generate_paragraph_tts", Mode::Waiting,
        " Narrates a single paragraph: synthesises its text with the local speech engines "
        "(the codec engine, cloning the speaker's reference audio, when the speaker's voice "
        "is \"__clone__\", else the zarozav engine), saves the WAV file, updates the "
        "paragraph's narration entry and returns it. The tool bridge's narration route "
        "performs the same operation.",
        {"input", managed("narration")}),
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::audio::narration
