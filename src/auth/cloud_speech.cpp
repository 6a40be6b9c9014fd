#include "auth/cloud_speech.hpp"

#include <optional>
#include <variant>

#include "auth/auth_log.hpp"
#include "auth/token_refresh.hpp"
#include "auth/token_store.hpp"
#include "infra/log.hpp"

namespace tolvane::auth {
namespace {

TextResult<std::string> job_text(std::expected<std::string, TtsJobFailure> job) {
    if (!job) return std::unexpected(std::move(job).error().text);
    return std::move(*job);
}

TextResult<std::string> audio_with_retry(AuthState& state, const std::string& body,
                                         const AccountPlaces& places, const TtsLimits& limits) {
    const std::optional<SecretText> token = stored_access_token(places.app_dir);
    log::write(log::Level::Info, TTS_LOG_TARGET, "sending async TTS request",
               {{"has_token", token.has_value()}});
    auto audio = run_tts_job(state.http_client, state.config, body, token, limits);
    if (audio) {
        log::write(log::Level::Info, TTS_LOG_TARGET, "received audio bytes",
                   {{"size", audio->size()}});
        return std::move(*audio);
    }
    // Whichever request of the job answered 401, the retry is a whole new job.
    if (!token || audio.error().status != TOKEN_REFUSED_STATUS) {
        log::write(log::Level::Error, TTS_LOG_TARGET, "TTS request failed",
                   {{"error", audio.error().text}});
        return std::unexpected(std::move(audio).error().text);
    }
    auth_log("INFO", "TTS_401_DETECTED", "retrying after refresh");
    const RefreshOutcome outcome = TRY(refresh_refused_token(state, places, *token));
    if (std::holds_alternative<Unauthorized>(outcome) ||
        std::holds_alternative<Transient>(outcome)) {
        return std::unexpected<std::string>("Authentication failed");
    }
    return job_text(run_tts_job(state.http_client, state.config, body,
                                stored_access_token(places.app_dir), limits));
}

}  // namespace

TextResult<std::string> fetch_cloud_speech(AuthState& state, const GenerateTtsInput& input,
                                           const AccountPlaces& places, const TtsLimits& limits) {
    log::write(log::Level::Info, TTS_LOG_TARGET, "generate_tts called",
               {{"text_len", input.text.size()}, {"speaker_id", input.speaker_id}});
    const std::string body = tts_request_body(input);
    std::string audio = TRY(audio_with_retry(state, body, places, limits));
    if (audio.empty()) {
        log::write(log::Level::Error, TTS_LOG_TARGET, "empty audio data received");
        return std::unexpected<std::string>("No audio data received from TTS server");
    }
    return audio;
}

}  // namespace tolvane::auth
