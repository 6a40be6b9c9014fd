/*
 * Defines the records for speaking one text and for listing voices, with their schema notes. The
 * structs belong to this namespace, unlike the aliased ones from wire, so their member
 * descriptions and notes are declared here beside them.
 */
#pragma once
// Records of one-off speech: text_to_speech and list_voices. The synthesis
// request and answer and the voice list answer are the bridge's own records.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mcp_wire/records/health_records.hpp"
#include "mcp_wire/records/speech_records.hpp"
#include "programs/tolvane-mcp/records/record_rules.hpp"

namespace tolvane::mcp::records {

using wire::SynthesizeRequest;
using wire::SynthesizeResponse;
using wire::VoicesResponse;

struct TextToSpeechParams {
    std::string text;
    // Optional, so a call that names no voice can be told from one that does; the result then
    // reports the voice used.
    std::optional<std::string> voice;
    std::optional<float> speed;
};
// Reflection sees only the members listed here, so a new field must be added to this list as well
// as to the struct.
BOOST_DESCRIBE_STRUCT(TextToSpeechParams, (), (text, voice, speed))
constexpr auto schema_notes(std::type_identity<TextToSpeechParams>) {
    return notes("", note("text", "The text to synthesize."),
                 note("voice",
                      "Voice id, e.g. \"am_michael\" or \"bf_alice\". Omit to use\n"
                      "TOLVANE_DEFAULT_VOICE, else \"am_michael\"."),
                 note("speed", "Speech rate multiplier. Defaults to 1.0."));
}

struct TextToSpeechResult {
    std::string audio_path;
    // Starts at zero, so a result whose duration is never set does not hold an undefined value.
    std::uint64_t duration_ms = 0;
    std::string voice;
};
BOOST_DESCRIBE_STRUCT(TextToSpeechResult, (), (audio_path, duration_ms, voice))
constexpr auto schema_notes(std::type_identity<TextToSpeechResult>) {
    return notes("", note("audio_path", "Filesystem path to the generated WAV."),
                 note("duration_ms", "Approximate duration in milliseconds."),
                 note("voice",
                      "The voice actually used; it differs from the request when the request\n"
                      "left the voice to the default."));
}

struct VoicesResult {
    std::vector<std::string> voices;
};
BOOST_DESCRIBE_STRUCT(VoicesResult, (), (voices))

}  // namespace tolvane::mcp::records
