#pragma once
// The tool bridge's narration record of one paragraph, as the narration
// listing answers it and the tool-server sidecar reads it back.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include <boost/describe/class.hpp>

#include "audio/records.hpp"
#include "infra/json/options.hpp"

namespace tolvane::mcp_socket {

// Paragraph id to the current paragraph text hash, one entry per paragraph of
// the document's editor sidecar; empty when it has no usable sidecar.
using ParagraphHashMap = std::unordered_map<std::string, std::string>;

struct NarrationParagraph {
    std::string paragraph_id;
    // The stored status, or "stale" when the paragraph changed since rendering.
    std::string status;
    // As stored, also when the status became "stale".
    std::string text_hash;
    // As stored, not resolved against the project's audio folder.
    std::optional<std::string> audio_path;
    std::optional<double> duration_secs;
    std::optional<std::string> error_message;
    std::int32_t sort_order = 0;
    std::optional<std::string> speaker_id;
    std::optional<double> pause_after_secs;
};
BOOST_DESCRIBE_STRUCT(NarrationParagraph, (),
                      (paragraph_id, status, text_hash, audio_path, duration_secs, error_message,
                       sort_order, speaker_id, pause_after_secs))

constexpr auto json_record(std::type_identity<NarrationParagraph>) {
    using json::Flag;
    return json::record({}, json::field("audio_path", Flag::SkipIfAbsent),
                        json::field("duration_secs", Flag::SkipIfAbsent),
                        json::field("error_message", Flag::SkipIfAbsent),
                        json::field("speaker_id", Flag::SkipIfAbsent),
                        json::field("pause_after_secs", Flag::SkipIfAbsent));
}

// A "rendered" row whose paragraph is in `current_hashes` under another hash
// (compared byte for byte) comes out "stale"; every other row keeps its
// status. Only this answer changes: nothing is written back. Never fails;
// any thread.
NarrationParagraph to_narration_paragraph(audio::ParagraphAudio row,
                                          const ParagraphHashMap& current_hashes);

}  // namespace tolvane::mcp_socket
