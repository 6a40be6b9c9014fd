/*
 * Registers the two speech tools, which turn bridge answers into tool results. Listing voices only
 * unwraps the answer, while synthesis fills in defaults, waits under its own time limit and then
 * passes the audio path through the output settings. A failed bridge call returns early through
 * mapped, so relocation runs only on audio that the application reported.
 */
#include <algorithm>

#include "programs/tolvane-mcp/records/speech_records.hpp"
#include "programs/tolvane-mcp/tool_error.hpp"
#include "programs/tolvane-mcp/tool_sets.hpp"

namespace tolvane::mcp {

namespace {

// Bounds of the speed sent to the bridge; a request outside them is clamped, not refused.
constexpr float SLOWEST = 0.25F;
constexpr float FASTEST = 4.0F;

}  // namespace

void add_speech_tools(ToolRegistry& registry, std::shared_ptr<UdsClient> client,
                      std::string default_voice, std::shared_ptr<const OutputConfig> output) {
    using namespace records;
    registry.add(parameterless_route<VoicesResult>(
        "list_voices", [client]() -> std::expected<VoicesResult, McpError> {
            auto voices = mapped(client->call_expecting_200<VoicesResponse>(
                "GET", "/v1/tts/voices", std::nullopt, "voices"));
            if (!voices) return std::unexpected(std::move(voices).error());
            return VoicesResult{std::move(voices->voices)};
        }));
    // The lambda copies the voice and the shared pointers because the registry calls it long after
    // this function has returned.
    registry.add(tool_route<TextToSpeechParams, TextToSpeechResult>(
        "text_to_speech",
        [client, default_voice,
         output](const TextToSpeechParams& params) -> std::expected<TextToSpeechResult, McpError> {
            // An empty voice counts as absent. Speed 0.1 is sent as 0.25, 9 as 4, and a missing
            // one as 1.
            SynthesizeRequest request{
                params.text, params.voice && !params.voice->empty() ? *params.voice : default_voice,
                std::clamp(params.speed.value_or(1.0F), SLOWEST, FASTEST)};
            auto spoken = mapped(client->call_expecting_200<SynthesizeResponse>(
                "POST", "/v1/tts/synthesize", json::to_text(request), "synthesize",
                HeadLimit::Synthesis));
            if (!spoken) return std::unexpected(std::move(spoken).error());
            auto reported = output->relocate(spoken->audio_path);
            // The audio already exists at this point, so the error names its original path: the
            // agent can still find it without synthesizing again.
            if (!reported) {
                return std::unexpected(McpError{
                    INTERNAL_ERROR,
                    "Generated audio at " + spoken->audio_path +
                        " but could not move it to TOLVANE_MCP_OUTPUT_DIR: " + reported.error(),
                    {{"error_code", "output_relocate_failed"}}});
            }
            return TextToSpeechResult{std::move(*reported), spoken->duration_ms,
                                      std::move(spoken->voice)};
        }));
}

}  // namespace tolvane::mcp
