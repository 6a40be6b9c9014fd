#pragma once
// One cloud speech job from submit to audio: POST /v1/tts with the job
// request, then the job's event stream (GET /v1/tts/<job id>/stream, read
// until its first final event, so a service that keeps the connection open
// afterwards does not hold the job), then the audio (GET of the base address
// followed by the event's audio path). Every request carries the bearer token
// when there is one and its own limit on the whole exchange; redirects are
// never followed.
//
// Errors (texts; {} is the HTTP client's or the JSON reader's description):
// "TTS submit failed: {}", "TTS server returned {} {}: {}" (the status, its
// standard phrase or nothing, the answer's body), "TTS submit parse failed:
// {}", "No job_id in TTS response", "TTS SSE connect failed: {}", "TTS SSE
// returned …", "TTS SSE read failed: {}", the decisions of
// tts_event_stream.hpp, "TTS audio download failed: audio_url is not a path
// of the service: {}" (an audio path that does not begin with exactly one
// "/" or that check_api_endpoint refuses; nothing is sent), "TTS audio
// download failed: {}", "TTS audio download
// returned …", "TTS audio read failed: {}". A base address that is not https
// (or http on loopback) fails the submit with cloud_url's text.
// Threads: any but the main thread; blocks for the whole job.

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "auth/auth_state.hpp"
#include "auth/records.hpp"
#include "auth/secret_text.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

// The log target of the speech jobs and of the command that runs them.
inline constexpr std::string_view TTS_LOG_TARGET = "tts";

// Each limit runs from sending a request until its whole body has been read.
struct TtsLimits {
    std::chrono::milliseconds submit{30'000};
    std::chrono::milliseconds stream{600'000};
    std::chrono::milliseconds download{60'000};
};

// The job request: cfg_weight, exaggeration, format ("wav"), speed, text and
// voice, in that (byte) order, compact, absent options as null.
std::string tts_request_body(const GenerateTtsInput& input);

// A job that failed: its text (above), and the status of the answer that
// refused it, 0 when none did (no answer, an answer that could not be read,
// the job's own failed event), so that a caller decides by the status and
// never by the service's words inside the text.
struct TtsJobFailure {
    std::string text;
    int status = 0;
};

// The audio bytes as the service sent them.
std::expected<std::string, TtsJobFailure> run_tts_job(const http::HttpClient& client,
                                                      const AuthConfig& config,
                                                      const std::string& request_body,
                                                      const std::optional<SecretText>& access_token,
                                                      const TtsLimits& limits = {});

}  // namespace tolvane::auth
