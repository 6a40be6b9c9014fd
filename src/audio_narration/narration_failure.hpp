#pragma once
// NarrationFailure: why a paragraph's narration failed, in its text and, where
// a caller answers it apart, its cause, and what the work lacked where the
// interface names that. The text is what the row records and the interface
// shows.
//
// Never fails; any thread.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "infra/rejection.hpp"

namespace tolvane::audio {

enum class NarrationCause {
    Other,
    // The engine the voice needs is not loaded, or could not be loaded.
    EngineUnavailable,
    // The speaker's voice cannot be used: none is set, its reference recording
    // is not configured, not in the voices folder or not there, or the voice
    // needs an engine this platform lacks.
    VoiceUnusable,
    // The speaker could not be read: it is gone from the project.
    SpeakerGone,
};

struct NarrationFailure {
    // A text of its own has no cause.
    NarrationFailure(std::string failure_text, NarrationCause of_cause = NarrationCause::Other)
        : text(std::move(failure_text)), cause(of_cause) {}

    // The failure for want of the speaker's reference recording: it is not
    // configured, or not there.
    static NarrationFailure missing_reference(std::string failure_text) {
        NarrationFailure made(std::move(failure_text), NarrationCause::VoiceUnusable);
        made.lacking = "reference_audio";
        return made;
    }

    // How the interface is answered: the text, unavailable with what the work
    // lacked where it lacked something.
    Rejection rejection() const& {
        return lacking ? Rejection::unavailable(text, *lacking) : Rejection(text);
    }

    std::string text;
    NarrationCause cause;
    std::optional<std::string_view> lacking;
};

template <class T>
using NarrationResult = std::expected<T, NarrationFailure>;

}  // namespace tolvane::audio
