/*
 * Answers a text-to-speech request in two stages. On the caller's thread synthesize_speech reads
 * the body, admits the call, checks the length, takes a synthesis permit and checks that the
 * engine is ready. It then posts a job to the blocking pool, where run_synthesis makes the WAV,
 * writes it to the cache folder and answers with the file's path and duration. Once the call is
 * admitted, a SynthesisCall owns the reply and later the permit, so every later exit has to go
 * through it; earlier refusals use the reply directly.
 */
#include "mcp_socket/handlers_speech.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "audio_narration/narration_state.hpp"
#include "infra/exception_text.hpp"
#include "infra/log.hpp"
#include "infra/utf8.hpp"
#include "mcp_socket/bridge_host.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/request_guards.hpp"
#include "mcp_socket/speech_cache.hpp"
#include "mcp_wire/records/speech_records.hpp"

namespace tolvane::mcp_socket {
namespace {

namespace fs = std::filesystem;
using wire::SynthesizeErrorBody;
using wire::SynthesizeRequest;

// The duration is computed from this rate and not read from the WAV header, so it is right only
// while the engine delivers one channel at this rate.
constexpr std::uint32_t SAMPLE_RATE = 24000;
// encode_wav_pcm16 writes a 44-byte header, then two bytes a sample.
constexpr std::size_t WAV_HEADER_BYTES = 44;
// Only a hint in the body of the 429 answer; nothing here waits for it.
constexpr std::uint64_t RETRY_AFTER_MS = 100;
constexpr std::string_view ENGINE_UNAVAILABLE_MESSAGE =
    "TTS engine is not loaded. Open Tolvane Studio and wait for downloads to complete.";

BridgeResponse plain_text(std::uint16_t status, std::string text) {
    return {status, "text/plain; charset=utf-8", std::move(text)};
}

// The body, or the server's standard plain-text refusal of it.
std::expected<SynthesizeRequest, BridgeResponse> read_body(const BridgeRequest& request) {
    if (request.body_too_large) {
        // The agent is told its code, as on every other route, and the limit
        // of characters it can keep to rather than the body's in bytes.
        return std::unexpected(
            text_too_large_error(
                fmt::format("text_to_speech takes at most {} characters at a time. Split the "
                            "text into shorter pieces and synthesise each one.",
                            SYNTHESIS_CHARACTER_CAP),
                SYNTHESIS_CHARACTER_CAP)
                .into_response());
    }
    if (!has_json_content_type(request)) {
        return std::unexpected(
            plain_text(415, "Expected request with `Content-Type: application/json`"));
    }
    // Has to come before the parsing below, so that a too deeply nested body is refused without
    // being parsed.
    if (!nesting_within_limit(request.body)) {
        return std::unexpected(
            plain_text(400, "Failed to parse the request body as JSON: recursion limit exceeded"));
    }
    // Separates text that is not JSON (400) from valid JSON of the wrong shape (422, below).
    // accept gives only yes or no, so the body is parsed again just to get an error text, with a
    // fixed wording in case that parse succeeds.
    if (!nlohmann::json::accept(request.body)) {
        auto parsed = json::parse(request.body);
        return std::unexpected(
            plain_text(400, "Failed to parse the request body as JSON: " +
                                (parsed ? std::string("invalid JSON") : parsed.error().display())));
    }
    auto record = json::from_text<SynthesizeRequest>(request.body);
    if (!record) {
        return std::unexpected(
            plain_text(422, "Failed to deserialize the JSON body into the target type: " +
                                record.error().display()));
    }
    return std::move(*record);
}

// Counts code points by skipping UTF-8 continuation bytes: "né" is three bytes but counts as 2. A
// separate combining mark counts as a character of its own.
std::uint64_t character_count(std::string_view text) {
    std::uint64_t count = 0;
    for (char byte : text) {
        if (!utf8::is_continuation_byte(byte)) ++count;
    }
    return count;
}

// What a synthesis holds from the request's first check to its answer. The
// answer is sent exactly once: a job the pool dropped unrun answers as a
// synthesis that ended without a result.
class SynthesisCall {
public:
    // Takes what it needs out of the state, because the call usually ends on the pool after the
    // handler has returned. The clock is kept as a bare pointer and must outlive the job.
    SynthesisCall(const BridgeState& state, Reply reply, AdmittedCall call, Clock::Instant started)
        : m_crash_reports(state.crash_reports),
          m_clock(state.clock),
          m_reply(std::move(reply)),
          m_call(std::move(call)),
          m_started(started) {}
    // A copy would be a second owner of the same answer. Declaring these also leaves the class
    // without move operations, which is why it is passed around in a unique_ptr.
    SynthesisCall(const SynthesisCall&) = delete;
    SynthesisCall& operator=(const SynthesisCall&) = delete;
    ~SynthesisCall() {
        // send clears m_reply, so this runs only if nothing has been answered yet.
        if (m_reply)
            fail(500, "synthesize_failed", "engine: synthesis panic: the job was cancelled");
    }

    const std::string& session_id() const { return m_call.context.session_id; }
    // Held until the answer is built, given back before it is sent.
    void hold(PermitPool::Permit permit) { m_permit.emplace(std::move(permit)); }

    // The error body; the failure is reported with `report_code` and `report_message`.
    void refuse(std::uint16_t status, std::string_view error, std::string message,
                std::string_view report_code, std::string_view report_message,
                SynthesizeErrorBody extra = {}) {
        report_tool_failure(*m_crash_reports, m_call.context, report_code, report_message,
                            report_code);
        // Both fields carry the same code. Whatever the caller put in extra, such as cap or
        // retry_after_ms, is kept.
        extra.error = std::string(error);
        extra.error_code = std::string(error);
        extra.message = std::move(message);
        send(BridgeResponse::json(status, json::to_text(extra)));
    }

    void fail(std::uint16_t status, std::string_view error, std::string message) {
        log::write(
            log::Level::Error, "mcp", "synthesize failed",
            {{"event", "MCP_SYNTH_500"}, {"mcp_session_id", session_id()}, {"error", message}});
        // The detailed message goes to the log and the agent, while the failure report gets only
        // this fixed sentence.
        refuse(status, error, std::move(message), "synthesize_failed", "Synthesis failed.");
    }

    void succeed(const wire::SynthesizeResponse& answer, std::uint64_t chars) {
        log::write(log::Level::Info, "mcp", "synthesize ok",
                   {{"event", "MCP_SYNTH_OK"},
                    {"mcp_session_id", session_id()},
                    {"voice", answer.voice},
                    {"duration_ms", answer.duration_ms}});
        // The duration runs from before admission to this point, so it includes time spent waiting
        // in the pool.
        record_tool_call(*m_crash_reports, m_call.context,
                         ToolCallMetrics{.duration = m_clock->monotonic_now() - m_started,
                                         .char_count = chars,
                                         .voice = answer.voice,
                                         .output_mode = "files"});
        send(BridgeResponse::json(200, json::to_text(answer)));
    }

private:
    void send(BridgeResponse response) {
        // Given back first, so an agent that calls again as soon as it has the answer does not
        // find its own finished call still holding a permit.
        m_permit.reset();
        Reply reply = std::move(m_reply);
        // A moved-from function wrapper may still test as set; without this the destructor could
        // try to answer a second time.
        m_reply = nullptr;
        reply(std::move(response));
    }

    std::shared_ptr<CrashReportClient> m_crash_reports;
    const Clock* m_clock;
    Reply m_reply;
    AdmittedCall m_call;
    Clock::Instant m_started;
    // Empty for calls refused over length or for want of a permit, since both end before hold.
    std::optional<PermitPool::Permit> m_permit;
};

struct SynthesisJob {
    audio::NarrationState* narration = nullptr;
    std::optional<fs::path> cache_dir;
    const Clock* clock = nullptr;
    SynthesizeRequest request;
    std::uint64_t chars = 0;
    // The only owner of the call: if the job is destroyed without having run, this pointer's
    // destruction sends the cancelled answer.
    std::unique_ptr<SynthesisCall> call;
};

// On the blocking pool: the engine, the WAV, the file.
void run_synthesis(SynthesisJob& job) {
    SynthesisCall& call = *job.call;
    // Only a starting value; the engine's result or the catch below replaces it.
    audio::NarrationResult<std::string> wav = std::unexpected(std::string());
    try {
        wav = job.narration->services.engines.zarozav_job(
            {.text = job.request.text,
             .voice = job.request.voice,
             .speed = job.request.speed.value_or(1.0F)});
    } catch (...) {
        // An exception becomes an ordinary engine failure, so the agent gets its text and nothing
        // escapes from here into the pool's thread.
        wav = std::unexpected("synthesis panic: " + exception_text(std::current_exception()));
    }
    if (!wav) return call.fail(500, "synthesize_failed", "engine: " + wav.error().text);
    // A header without samples counts as a failure. This also keeps the unsigned subtraction below
    // from wrapping around.
    if (wav->size() <= WAV_HEADER_BYTES) {
        return call.fail(500, "synthesize_failed", "engine: empty audio");
    }
    // A WAV of 96,044 bytes has 96,000 bytes of audio, so 48,000 samples, reported below as 48,000
    // * 1000 / 24,000 = 2000 ms.
    const std::uint64_t samples = (wav->size() - WAV_HEADER_BYTES) / 2;
    if (!job.cache_dir) {
        return call.fail(500, "synthesize_failed",
                         "io: app_cache_dir: no cache folder for this user");
    }
    auto written = write_speech_file(*job.cache_dir, call.session_id(), *wav, *job.clock);
    if (!written) return call.fail(500, "synthesize_failed", "io: " + written.error());
    // Multiplying before dividing keeps parts of a second: 12,000 samples give 500 ms, where
    // dividing first would give 0.
    call.succeed({utf8::to_lossy(written->native()), samples * 1000 / SAMPLE_RATE,
                  job.request.voice, call.session_id()},
                 job.chars);
}

}  // namespace

void synthesize_speech(const BridgeState& state, const BridgeRequest& request, Reply reply) {
    auto body = read_body(request);
    if (!body) return reply(std::move(body).error());
    const Clock::Instant started = state.clock->monotonic_now();
    auto admitted = begin_bridge_call(state, request, McpTool::TextToSpeech);
    if (!admitted) {
        log::write(log::Level::Info, "mcp", "synthesize signed-out",
                   {{"event", "MCP_SYNTH_401"}, {"mcp_session_id", admitted.error().session_id}});
        return reply(std::move(admitted.error().response));
    }
    // The reply is moved away here, so from now on the handler must answer through call and not
    // touch reply again.
    auto call =
        std::make_unique<SynthesisCall>(state, std::move(reply), std::move(*admitted), started);

    const std::uint64_t chars = character_count(body->text);
    // A text of exactly the cap passes. The check comes before the permit, so an overlong text
    // never takes one.
    if (chars > SYNTHESIS_CHARACTER_CAP) {
        log::write(log::Level::Info, "mcp", "synthesize text exceeds char cap",
                   {{"event", "MCP_SYNTH_413"},
                    {"mcp_session_id", call->session_id()},
                    {"chars", chars},
                    {"cap", SYNTHESIS_CHARACTER_CAP}});
        const std::string sentence = fmt::format(
            "That text is {} characters long; text_to_speech takes at most {} characters at a "
            "time. Split it into shorter pieces and synthesise each one.",
            chars, SYNTHESIS_CHARACTER_CAP);
        return call->refuse(413, "text_too_long", sentence, "text_too_long", sentence,
                            {.cap = SYNTHESIS_CHARACTER_CAP});
    }
    // Does not wait for a free permit: when none is left the agent is told to retry.
    auto permit = state.synthesis_permits->try_acquire();
    if (!permit) {
        log::write(log::Level::Info, "mcp", "concurrency cap reached",
                   {{"event", "MCP_SYNTH_429"}, {"mcp_session_id", call->session_id()}});
        const std::string sentence =
            "Tolvane Studio is already synthesising as much speech as it takes at once. Retry "
            "shortly.";
        return call->refuse(429, "concurrency_cap_reached", sentence, "concurrency_exceeded",
                            sentence, {.retry_after_ms = RETRY_AFTER_MS});
    }
    // Handed over at once, so each exit from here on, the 503 below and a dropped job included,
    // gives the permit back.
    call->hold(std::move(*permit));
    audio::NarrationState* narration = state.host->narration();
    if (!narration || !narration->services.engines.zarozav_ready()) {
        log::write(log::Level::Warn, "mcp", "engine unavailable",
                   {{"event", "MCP_SYNTH_503"}, {"mcp_session_id", call->session_id()}});
        return call->refuse(503, "engine_unavailable", std::string(ENGINE_UNAVAILABLE_MESSAGE),
                            "engine_unavailable", ENGINE_UNAVAILABLE_MESSAGE);
    }
    // SynthesisJob is move-only because of its unique_ptr; the shared_ptr lets the lambda that
    // captures it be copied. The last copy to go destroys the job.
    auto job = std::make_shared<SynthesisJob>(SynthesisJob{.narration = narration,
                                                           .cache_dir = state.cache_dir,
                                                           .clock = state.clock,
                                                           .request = std::move(*body),
                                                           .chars = chars,
                                                           .call = std::move(call)});
    narration->services.blocking->post([job] { run_synthesis(*job); });
}

}  // namespace tolvane::mcp_socket
