#pragma once
// One paragraph's narration state, as the narration listing answers it and
// the sidecar reads it back.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "mcp_wire/records/record_rules.hpp"

namespace tolvane::wire {

struct NarrationParagraph {
    std::string paragraph_id;
    // The stored status, or "stale" when the paragraph changed since rendering.
    std::string status;
    // As stored, also when the status became "stale".
    std::string text_hash;
    // The absolute path in the project's audio folder.
    std::optional<std::string> audio_path;
    std::optional<double> duration_secs;
    std::optional<std::string> error_message;
    std::int64_t sort_order = 0;
    std::optional<std::string> speaker_id;
    std::optional<double> pause_after_secs;
};
BOOST_DESCRIBE_STRUCT(NarrationParagraph, (),
                      (paragraph_id, status, text_hash, audio_path, duration_secs, error_message,
                       sort_order, speaker_id, pause_after_secs))
constexpr auto json_record(std::type_identity<NarrationParagraph>) {
    return json::record(TOOL_RECORD, absent_ok("audio_path"), absent_ok("duration_secs"),
                        absent_ok("error_message"), absent_ok("speaker_id"),
                        absent_ok("pause_after_secs"));
}

}  // namespace tolvane::wire
