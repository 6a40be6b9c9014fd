/*
 * Reads the columns that shape a speaker's narration in one query and packs the effects, together
 * with the speed, into a JSON text; separately, it sorts a voice name into its class. Unset
 * columns stay unset in the result, with no defaults put in.
 */
#include "audio/speaker_settings.hpp"

#include <type_traits>

#include <fmt/format.h>
#include <boost/describe/class.hpp>

#include "audio/audio_db.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::audio {
namespace {

// The effects' settings text; absent members are written as null.
struct EffectsConfigText {
    std::optional<double> speed;
    std::optional<std::string> reverb_preset;
    std::optional<double> reverb_mix;
    std::optional<double> presence_db;
    std::optional<bool> normalize;
    std::optional<bool> trim_silence;
};
BOOST_DESCRIBE_STRUCT(EffectsConfigText, (),
                      (speed, reverb_preset, reverb_mix, presence_db, normalize, trim_silence))

constexpr auto json_record(std::type_identity<EffectsConfigText>) {
    // With no SkipIfAbsent the six keys appear every time, as in "reverbPreset":null, unlike the
    // records in records.hpp.
    return json::record({.casing = json::Casing::Camel});
}

// NULL stays absent, 0 gives false and any other number true.
std::optional<bool> flag(const sqlite::Statement& row, int column) {
    if (auto value = row.column_optional_int64(column)) return *value != 0;
    return std::nullopt;
}

}  // namespace

TextResult<SpeakerNarrationSettings> read_speaker_settings(AudioDb& db,
                                                           std::string_view speaker_id) {
    // Failures of prepare, bind and step share these opening words with an empty result, which
    // gives "Speaker not found: no rows returned".
    auto not_found = [](const SqliteError& error) {
        return std::unexpected(fmt::format("Speaker not found: {}", error.message));
    };
    // The reads below go by position, from voice at 0 to fx_trim_silence at 9, so the column list
    // and the indexes have to change together.
    auto row = db.prepare(
        "SELECT voice, mix_voice, mix_ratio, speed, ref_audio_path, fx_reverb_preset, "
        "fx_reverb_mix, fx_presence_db, fx_normalize, fx_trim_silence FROM speakers WHERE id = "
        "?1");
    if (!row) return not_found(row.error());
    if (auto bound = row->bind_all(speaker_id); !bound) return not_found(bound.error());
    auto step = row->step();
    if (!step) return not_found(step.error());
    if (*step == sqlite::Step::Done) return not_found({.code = 0, .message = "no rows returned"});
    SpeakerNarrationSettings settings{
        .voice = row->column_optional_text(0),
        .mix_voice = row->column_optional_text(1),
        .mix_ratio = row->column_optional_double(2),
        .speed = row->column_optional_double(3),
        .ref_audio_path = row->column_optional_text(4),
        .effects_config = {},
    };
    // Filled in second because it repeats settings.speed, which then stands both in its own member
    // and in the text.
    settings.effects_config = json::to_text(EffectsConfigText{
        .speed = settings.speed,
        .reverb_preset = row->column_optional_text(5),
        .reverb_mix = row->column_optional_double(6),
        .presence_db = row->column_optional_double(7),
        .normalize = flag(*row, 8),
        .trim_silence = flag(*row, 9),
    });
    return settings;
}

VoiceClass classify_voice(const std::optional<std::string>& voice) {
    if (!voice) return VoiceClass::Zarozav;
    if (*voice == CLONE_VOICE) return VoiceClass::Clone;
    // The prefix match is case-sensitive: "ft:abc" is FineTuned, while "FT:abc" falls through to
    // Zarozav, the class for names not recognised here.
    if (voice->starts_with("ft:")) return VoiceClass::FineTuned;
    return VoiceClass::Zarozav;
}

}  // namespace tolvane::audio
