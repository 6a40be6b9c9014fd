#pragma once
// GET /healthz and GET /v1/tts/voices: whether the application runs and is
// signed in, and the voices the bridge offers. Neither reads a body or a
// project, neither changes anything.
//
// Threads: a bridge worker. healthz never fails (the only refusal is the
// 401); list_voices runs in the frame of tool_call.hpp and always succeeds.

#include <array>
#include <string_view>

#include "mcp_socket/tool_call.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

inline constexpr std::string_view DEFAULT_VOICE = "am_michael";

// Compiled in: the list does not depend on which voice files are downloaded.
inline constexpr std::array<std::string_view, 28> STANDARD_VOICES = {
    "af_alloy",  "af_aoede",    "af_bella",   "af_heart",  "af_jessica", "af_kore",   "af_nicole",
    "af_nova",   "af_river",    "af_sarah",   "af_sky",    "am_adam",    "am_echo",   "am_eric",
    "am_fenrir", "am_liam",     "am_michael", "am_onyx",   "am_puck",    "am_santa",  "bf_alice",
    "bf_emma",   "bf_isabella", "bf_lily",    "bm_daniel", "bm_fable",   "bm_george", "bm_lewis",
};

BridgeResponse healthz(const BridgeState& state, const BridgeRequest& request);
ToolOutcome list_voices(const BridgeState& state, const BridgeRequest& request,
                        const AdmittedCall& call);

}  // namespace tolvane::mcp_socket
