#pragma once
// What a narration needs of its speaker: the voice (which decides the
// engine), the zarozav blending and speed, the reference recording and the
// effect settings as the effects' JSON text.
//
// Errors: read_speaker_settings gives "Speaker not found: {}" with the
// database's message (also for an unknown id).
// Threads: any; the connection is the caller's.

#include <optional>
#include <string>
#include <string_view>

#include "audio/audio_db.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::audio {

struct SpeakerNarrationSettings {
    std::optional<std::string> voice;
    std::optional<std::string> mix_voice;
    std::optional<double> mix_ratio;
    std::optional<double> speed;
    std::optional<std::string> ref_audio_path;
    // {"speed", "reverbPreset", "reverbMix", "presenceDb", "normalize",
    // "trimSilence"}, each null when its column is.
    std::string effects_config;
};

// The row is named by id alone: the project is not compared.
TextResult<SpeakerNarrationSettings> read_speaker_settings(AudioDb& db,
                                                           std::string_view speaker_id);

// "__clone__" is the codec engine imitating the reference recording; "ft:"
// names a fine-tuned voice; anything else, and no voice, is a zarozav voice.
enum class VoiceClass { Zarozav, Clone, FineTuned };

inline constexpr std::string_view CLONE_VOICE = "__clone__";

VoiceClass classify_voice(const std::optional<std::string>& voice);

}  // namespace tolvane::audio
