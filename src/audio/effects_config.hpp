#pragma once
// The effect settings of a speaker's narration, as the interface hands them
// over: a JSON object whose keys are all optional (null counts as absent,
// unknown keys are ignored). Absent values keep their meaning apart from a
// given one: a given presenceDb of 0.1 or less drops the boost, an absent one
// boosts by 3 dB.
//
// Errors: none; a text that is not such an object gives the defaults.
// Threads: any.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane::audio {

inline constexpr std::string_view DEFAULT_REVERB_PRESET = "mediumRoom";
inline constexpr double DEFAULT_REVERB_MIX = 12.0;
inline constexpr double DEFAULT_PRESENCE_DB = 3.0;

struct EffectsConfig {
    std::optional<std::string> reverb_preset;
    std::optional<double> reverb_mix;
    std::optional<double> presence_db;
    std::optional<bool> normalize;
    std::optional<bool> trim_silence;
    std::optional<double> speed;

    // What an unreadable text gives; it sounds the same as "{}".
    static EffectsConfig defaults();
};

// Invalid JSON, a value of the wrong type, a repeated key, text after the
// object, anything but an object, or an empty text: the defaults.
EffectsConfig parse_effects_config(std::string_view fx_json);

}  // namespace tolvane::audio
