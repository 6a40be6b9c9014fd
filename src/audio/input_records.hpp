#pragma once
// The narration inputs that cross the interface, with camelCase keys: saving
// a speaker, the paragraphs sent for synchronisation, and the narration of
// one paragraph.

#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::audio {

// A missing or null `id` creates a speaker, an id updates that one. The voice
// and effect settings are stored unchanged; not given stores no value.
struct SaveSpeakerInput {
    std::string project_id;
    std::optional<std::string> id;
    std::string name;
    std::optional<std::string> voice;
    std::optional<double> exaggeration;
    std::optional<double> cfg_weight;
    std::optional<std::string> mix_voice;
    std::optional<double> mix_ratio;
    std::optional<double> speed;
    std::optional<std::string> color;
    // A saved reference's file name, or the path of a new file that saving
    // copies into the voices folder.
    std::optional<std::string> ref_audio_path;
    std::optional<std::string> fx_reverb_preset;
    std::optional<double> fx_reverb_mix;
    std::optional<double> fx_presence_db;
    std::optional<bool> fx_normalize;
    std::optional<bool> fx_trim_silence;
};
BOOST_DESCRIBE_STRUCT(SaveSpeakerInput, (),
                      (project_id, id, name, voice, exaggeration, cfg_weight, mix_voice, mix_ratio,
                       speed, color, ref_audio_path, fx_reverb_preset, fx_reverb_mix,
                       fx_presence_db, fx_normalize, fx_trim_silence))

constexpr auto json_record(std::type_identity<SaveSpeakerInput>) {
    return json::record({.casing = json::Casing::Camel});
}

// One paragraph's current state, in document order.
struct ParagraphSyncEntry {
    std::string paragraph_id;
    // The first four bytes of the SHA-256 of the trimmed text, as eight
    // lowercase hex digits.
    std::string text_hash;
};
BOOST_DESCRIBE_STRUCT(ParagraphSyncEntry, (), (paragraph_id, text_hash))

constexpr auto json_record(std::type_identity<ParagraphSyncEntry>) {
    return json::record({.casing = json::Casing::Camel});
}

// The narration of a single paragraph with one speaker's voice and effects.
struct GenerateParagraphTtsInput {
    std::string project_id;
    std::string file_path;
    std::string paragraph_id;
    std::string text;
    std::string text_hash;
    std::string speaker_id;
};
BOOST_DESCRIBE_STRUCT(GenerateParagraphTtsInput, (),
                      (project_id, file_path, paragraph_id, text, text_hash, speaker_id))

constexpr auto json_record(std::type_identity<GenerateParagraphTtsInput>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::audio
