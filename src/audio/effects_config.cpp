/*
 * Reads the settings JSON into EffectsConfig through its described members and falls back to a
 * full set of defaults when that fails. One value of the wrong type therefore discards the
 * object's other settings as well.
 */
#include "audio/effects_config.hpp"

#include <boost/describe/class.hpp>

#include "infra/json/codec.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::audio {

BOOST_DESCRIBE_STRUCT(EffectsConfig, (),
                      (reverb_preset, reverb_mix, presence_db, normalize, trim_silence, speed))

constexpr auto json_record(std::type_identity<EffectsConfig>) {
    return json::record({.casing = json::Casing::Camel});
}

// These values must match what the filter code assumes for absent members; speed 1.0 adds no tempo
// filter.
EffectsConfig EffectsConfig::defaults() {
    return {.reverb_preset = std::string(DEFAULT_REVERB_PRESET),
            .reverb_mix = DEFAULT_REVERB_MIX,
            .presence_db = DEFAULT_PRESENCE_DB,
            .normalize = true,
            .trim_silence = true,
            .speed = 1.0};
}

EffectsConfig parse_effects_config(std::string_view fx_json) {
    // The codec also reads a record from an array of its members; only an object counts here.
    if (!trim_unicode_space(fx_json).starts_with('{')) return EffectsConfig::defaults();
    auto parsed = json::from_text<EffectsConfig>(fx_json);
    return parsed ? *parsed : EffectsConfig::defaults();
}

}  // namespace tolvane::audio
