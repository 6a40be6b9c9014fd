#pragma once
// POST /v1/tts/synthesize: speaks a text with the zarozav engine and answers
// the WAV file it wrote in the cache folder's "tts_mcp" folder. It touches no
// project and sends no change notification.
//
// Unlike the other routes it refuses an unusable body at once, before the
// sign-in check: one over the body limit with the bridge's 413
// request_too_large and {"limit_characters": 25000}, any other with the HTTP server's
// plain-text answers (415, 400, 422). It answers its own refusals and failures with
// SynthesizeErrorBody: 413 text_too_long over 25000 characters, 429 concurrency_cap_reached with 32
// syntheses in flight (never queued), 503 engine_unavailable, 500 synthesize_failed ("engine: …" or
// "io: …").
//
// Log events (target "mcp"): MCP_SYNTH_401, MCP_SYNTH_413, MCP_SYNTH_429,
// MCP_SYNTH_503, MCP_SYNTH_500, MCP_SYNTH_OK.
//
// Threads: the checks run on the bridge worker; the synthesis and the file
// write on the narration's blocking pool, which answers when done.

#include <cstddef>

#include "mcp_socket/bridge_response.hpp"
#include "mcp_socket/router.hpp"

namespace tolvane::mcp_socket {

struct BridgeState;

inline constexpr std::size_t SYNTHESIS_CHARACTER_CAP = 25000;

void synthesize_speech(const BridgeState& state, const BridgeRequest& request, Reply reply);

}  // namespace tolvane::mcp_socket
