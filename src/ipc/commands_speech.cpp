// The catalogue lines of the speech commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

// Types and names pair by index, so in `zarozav_preview` the third and fourth, `mix_voice` and
// `mix_ratio`, may be null while `speed` is a plain float that must be given. `zarozav_generate`
// puts `project_id` and `speaker_id` in front, which moves the same pair to fifth and sixth.
// `Mode::Async` on each line becomes `is_async` in the descriptor.
constexpr command::Command LINES[] = {
    unbuilt<Fallible<std::string>, std::string, std::string, std::optional<std::string>,
            std::optional<float>, float, std::string>(
        167, "zarozav_preview", Mode::Async, "speech engines",
        " Preview TTS audio locally using the Zarozav engine. Generates audio to a temp file "
        "without saving a DB record. Returns the temp file path for playback.",
        {"text", "voice", "mix_voice", "mix_ratio", "speed", "fx_config"}),
    unbuilt<Fallible<tolvane::audio::AudioFile>, std::string, std::string, std::string, std::string,
            std::optional<std::string>, std::optional<float>, float>(
        168, "zarozav_generate", Mode::Async, "speech engines",
        " Generate TTS audio locally using the Zarozav engine. Returns the generated "
        "AudioFile after saving to disk and inserting a DB record.",
        {"project_id", "speaker_id", "text", "voice", "mix_voice", "mix_ratio", "speed"}),
    unbuilt<Fallible<Unit>, std::string, std::string, float>(
        169, "zarozav_speak_message", Mode::Async, "speech engines",
        " Speak a chat message using Zarozav TTS with sentence-level streaming. Splits the "
        "text into sentence chunks, generates and plays each one sequentially. The first "
        "sentence starts playing as soon as it's generated rather than waiting for the entire "
        "message. Emits `zarozav-message:status` events for UI updates. Audio is ephemeral "
        "(temp files cleaned up after playback).",
        {"text", "voice", "speed"}),
    unbuilt<Fallible<Unit>>(170, "zarozav_stop_message", Mode::Async, "speech engines",
                            " Stop an in-progress `zarozav_speak_message` playback.", {}),
};

}  // namespace

// The span covers positions 167 to 170 in table order, and a caller can read it but not alter it,
// its elements being const.
std::span<const command::Command> speech_commands() {
    // Returning a view of the table is sound because `LINES` is a namespace-scope constant and not
    // a local of this function.
    return LINES;
}

}  // namespace tolvane::ipc
