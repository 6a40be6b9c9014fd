#pragma once
// The answers of the health and voice routes (/healthz, /v1/tts/voices), one
// declaration for both programs.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "mcp_wire/records/record_rules.hpp"

namespace tolvane::wire {

// The voice used when nobody names one: a health answer without a default
// voice, and the sidecar without TOLVANE_DEFAULT_VOICE.
inline constexpr std::string_view DEFAULT_VOICE_FALLBACK = "am_michael";

struct HealthResponse {
    std::string status;
    std::string user_id;
    std::string mcp_session_id;
    std::string default_voice{DEFAULT_VOICE_FALLBACK};
    bool engine_ready = false;
    std::vector<std::string> capabilities;
};
BOOST_DESCRIBE_STRUCT(HealthResponse, (),
                      (status, user_id, mcp_session_id, default_voice, engine_ready, capabilities))
constexpr auto json_record(std::type_identity<HealthResponse>) {
    return json::record(TOOL_RECORD, defaulted("default_voice"), defaulted("engine_ready"),
                        defaulted("capabilities"));
}

struct VoicesResponse {
    std::vector<std::string> voices;
};
BOOST_DESCRIBE_STRUCT(VoicesResponse, (), (voices))

}  // namespace tolvane::wire
