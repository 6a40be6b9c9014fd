#pragma once
// The speech route's records (POST /v1/tts/synthesize): its body, its answer
// and its own error body, one declaration for both programs.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "mcp_wire/records/record_rules.hpp"

namespace tolvane::wire {

struct SynthesizeRequest {
    std::string text;
    std::string voice;
    // Not given: 1.0. A body given as an array still holds its place.
    std::optional<float> speed;
};
BOOST_DESCRIBE_STRUCT(SynthesizeRequest, (), (text, voice, speed))
constexpr auto json_record(std::type_identity<SynthesizeRequest>) {
    return json::record(TOOL_RECORD, skipped_when_absent("speed"));
}

struct SynthesizeResponse {
    std::string audio_path;
    std::uint64_t duration_ms = 0;
    std::string voice;
    std::string mcp_session_id;
};
BOOST_DESCRIBE_STRUCT(SynthesizeResponse, (), (audio_path, duration_ms, voice, mcp_session_id))

// The route's refusals and failures. The code travels twice, as in the other
// routes' error body, so the sidecar hands the agent the route's own code
// ("text_too_long", "concurrency_cap_reached", ...) rather than a status.
struct SynthesizeErrorBody {
    std::string error;
    std::string error_code;
    std::optional<std::uint64_t> cap;
    std::optional<std::uint64_t> retry_after_ms;
    std::string message;
};
BOOST_DESCRIBE_STRUCT(SynthesizeErrorBody, (), (error, error_code, cap, retry_after_ms, message))
constexpr auto json_record(std::type_identity<SynthesizeErrorBody>) {
    return json::record(TOOL_RECORD, absent_ok("cap"), absent_ok("retry_after_ms"));
}

}  // namespace tolvane::wire
