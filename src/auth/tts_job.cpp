/*
 * Runs a speech job as three blocking HTTP exchanges, where each step's string is the next one's
 * input: `submit` yields the job id, `await_audio_url` turns it into an audio path and `download`
 * turns that into bytes. The steps share no state beyond their arguments, and the first failure
 * ends the job. Both GETs go through `streamed_get`, which keeps the body of a refusal apart from
 * real content, so event parsing and audio collection see 2xx bytes only.
 */
#include "auth/tts_job.hpp"

#include <fmt/format.h>
#include <boost/describe/class.hpp>
#include <nlohmann/json.hpp>

#include "auth/api_endpoint.hpp"
#include "auth/cloud_request.hpp"
#include "auth/tts_event_stream.hpp"
#include "infra/http/status_text.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/utf8.hpp"

namespace tolvane::auth {
namespace {

// The service reads the request as a map; the members are declared in
// ascending byte order so that the written object is the map's form.
struct TtsJobBody {
    std::optional<double> cfg_weight;
    std::optional<double> exaggeration;
    std::string format;
    std::optional<double> speed;
    std::string text;
    std::optional<std::string> voice;
};
// Boost.Describe reflects only the members named here, so a new field must be added to this list
// as well as to the struct, at the same place in the byte order.
BOOST_DESCRIBE_STRUCT(TtsJobBody, (), (cfg_weight, exaggeration, format, speed, text, voice))

using JobStep = std::expected<std::string, TtsJobFailure>;

// Leaves `status` at its default 0, which tells the caller that no answer's status refused the
// job. Failures that do come from a status go through `refused`.
std::unexpected<TtsJobFailure> failed(std::string text) {
    return std::unexpected(TtsJobFailure{.text = std::move(text)});
}

// Keeps the status as a number beside the text. With stage "server", status 503 and body "busy"
// the text is "TTS server returned 503 Service Unavailable: busy". The body may hold arbitrary
// bytes, hence the lossy conversion to UTF-8 before it is formatted.
std::unexpected<TtsJobFailure> refused(std::string_view stage, const http::Response& head,
                                       std::string_view body) {
    return std::unexpected(TtsJobFailure{
        .text = fmt::format("TTS {} returned {} {}: {}", stage, head.status,
                            http::standard_reason_phrase(head.status), utf8::to_lossy(body)),
        .status = head.status});
}

// The event stream's decision: the audio path, or the job's own failure.
JobStep stream_decision(TextResult<std::string> decision) {
    if (!decision) return failed(std::move(decision).error());
    return std::move(*decision);
}

http::Request get_request(std::string url, const std::optional<SecretText>& token,
                          std::chrono::milliseconds limit) {
    http::Request request{.method = http::Method::Get, .url = std::move(url), .timeout = limit};
    // Without a token the header is left out altogether rather than sent empty.
    if (token) request.headers.push_back({"Authorization", "Bearer " + token->reveal()});
    return request;
}

// A streamed GET: the answer's head, or the client's error and whether any of
// the body had arrived before it (a read failure rather than no answer).
struct StreamedGet {
    http::HttpResult<http::Response> result;
    bool body_started = false;
    std::string refusal_body;  // the body of a non-2xx answer
};

// `on_body` runs for chunks of a 2xx answer only and decides whether reading goes on. Chunks of
// any other answer are collected in `refusal_body`, so callers must check the status in `result`
// before using what `on_body` gathered.
template <class OnBody>
StreamedGet streamed_get(const http::HttpClient& client, const http::Request& request,
                         OnBody on_body) {
    StreamedGet got;
    got.result =
        client.send_streaming(request, [&](const http::Response& head, std::string_view chunk) {
            // Set before the status is looked at, so the body of a refusal counts as started too.
            got.body_started = true;
            if (!head.is_success()) {
                got.refusal_body.append(chunk);
                // Reading goes on so that the failure text can quote the whole refusal body, not
                // just its first chunk.
                return http::StreamControl::Continue;
            }
            return on_body(head, chunk);
        });
    return got;
}

JobStep submit(const http::HttpClient& client, const AuthConfig& config,
               const std::string& request_body, const std::optional<SecretText>& token,
               const TtsLimits& limits) {
    auto url = cloud_url(config, "/v1/tts");
    if (!url) return failed("TTS submit failed: " + url.error());
    // Logged before the request takes the URL over by move; afterwards `*url` no longer holds it.
    log::write(log::Level::Debug, TTS_LOG_TARGET, "submitting job", {{"url", *url}});
    http::Request request{.method = http::Method::Post,
                          .url = std::move(*url),
                          .headers = {{"Content-Type", "application/json"}},
                          .body = request_body,
                          .timeout = limits.submit};
    if (token) request.headers.push_back({"Authorization", "Bearer " + token->reveal()});
    auto response = client.send(request);
    if (!response) return failed("TTS submit failed: " + response.error().message);
    log::write(log::Level::Debug, TTS_LOG_TARGET, "submit response",
               {{"status", response->status_text()}});
    if (!response->is_success()) return refused("server", *response, response->body);

    auto answer = json::parse(response->body);
    if (!answer) return failed("TTS submit parse failed: " + answer.error().display());
    // Valid JSON that is not an object, such as [1], is mapped to `end()` and so shares the
    // failure of a missing key. A `job_id` of another type, such as the number 42, fails the same
    // way. The `end()` test must come first, since it guards the dereference.
    auto job_id = answer->is_object() ? answer->find("job_id") : answer->end();
    if (job_id == answer->end() || !job_id->is_string()) return failed("No job_id in TTS response");
    std::string id = job_id->get<std::string>();
    log::write(log::Level::Info, TTS_LOG_TARGET, "job queued", {{"job_id", id}});
    return id;
}

JobStep await_audio_url(const http::HttpClient& client, const AuthConfig& config,
                        const std::string& job_id, const std::optional<SecretText>& token,
                        const TtsLimits& limits) {
    auto url = cloud_url(config, "/v1/tts/" + job_id + "/stream");
    if (!url) return failed("TTS SSE connect failed: " + url.error());
    log::write(log::Level::Debug, TTS_LOG_TARGET, "connecting to SSE", {{"url", *url}});
    http::Request request = get_request(std::move(*url), token, limits.stream);
    request.headers.push_back({"Accept", "text/event-stream"});

    // Stays empty until the first 2xx chunk arrives, because the charset it needs is in the
    // answer's Content-Type header.
    std::optional<TtsEventReader> reader;
    StreamedGet got =
        streamed_get(client, request, [&](const http::Response& head, std::string_view chunk) {
            if (!reader) reader.emplace(stream_charset(head.header("Content-Type")));
            // The first final event decides; the service may keep the stream open after it.
            return reader->feed(chunk) ? http::StreamControl::Abort : http::StreamControl::Continue;
        });
    // An empty feed adds no bytes; it asks the reader again whether a final event has been seen.
    const bool decided = reader && reader->feed({});
    // A transport error counts only while the job is undecided. If the final event arrived and the
    // exchange then ended with an error, the event's decision still stands.
    if (!got.result && !decided) {
        const std::string& message = got.result.error().message;
        if (got.body_started) return failed("TTS SSE read failed: " + message);
        return failed("TTS SSE connect failed: " + message);
    }
    // The reader has seen nothing of such an answer, so it must be reported here, before the
    // reader is asked for a decision.
    if (got.result && !got.result->is_success()) {
        return refused("SSE", *got.result, got.refusal_body);
    }
    log::write(log::Level::Debug, TTS_LOG_TARGET, "SSE stream closed", {{"job_id", job_id}});
    // With no 2xx chunk there is no reader, and parsing an empty stream supplies the decision
    // instead. A stream that closed without a final event is settled by `finish`.
    return stream_decision(reader ? reader->finish() : parse_tts_event_stream({}));
}

JobStep download(const http::HttpClient& client, const AuthConfig& config,
                 const std::string& audio_url, const std::optional<SecretText>& token,
                 const TtsLimits& limits) {
    // The path comes from the service's answer and the token goes with it, so
    // it must name a path of the configured host and nothing that could
    // reach past it ("@other.host/a.wav", "//other.host/a.wav").
    if (audio_url.empty() || !check_api_endpoint(audio_url)) {
        return failed("TTS audio download failed: audio_url is not a path of the service: " +
                      audio_url);
    }
    auto url = cloud_url(config, audio_url);
    if (!url) return failed("TTS audio download failed: " + url.error());
    log::write(log::Level::Debug, TTS_LOG_TARGET, "downloading audio", {{"url", *url}});
    std::string audio;
    StreamedGet got = streamed_get(client, get_request(std::move(*url), token, limits.download),
                                   [&](const http::Response&, std::string_view chunk) {
                                       // The whole audio is held in memory; chunks are appended in
                                       // the order they arrive.
                                       audio.append(chunk);
                                       return http::StreamControl::Continue;
                                   });
    // Unlike the event stream, audio is of use only when complete, so an error at any point drops
    // the bytes already collected.
    if (!got.result) {
        const std::string& message = got.result.error().message;
        if (got.body_started) return failed("TTS audio read failed: " + message);
        return failed("TTS audio download failed: " + message);
    }
    if (!got.result->is_success()) {
        return refused("audio download", *got.result, got.refusal_body);
    }
    log::write(log::Level::Info, TTS_LOG_TARGET, "audio downloaded", {{"bytes", audio.size()}});
    return audio;
}

}  // namespace

// The result is ready-made text that `run_tts_job` sends unchanged as the POST body. The format is
// fixed here and is not taken from the input.
std::string tts_request_body(const GenerateTtsInput& input) {
    return json::to_text(TtsJobBody{.cfg_weight = input.cfg_weight,
                                    .exaggeration = input.exaggeration,
                                    .format = "wav",
                                    .speed = input.speed,
                                    .text = input.text,
                                    .voice = input.voice});
}

// Each `TRY` returns the failed step's `TtsJobFailure` as it is, so text and status reach the
// caller unaltered and no later request is sent. The limits apply per step: with the defaults the
// three exchanges may together take up to 30 + 600 + 60 = 690 seconds.
std::expected<std::string, TtsJobFailure> run_tts_job(const http::HttpClient& client,
                                                      const AuthConfig& config,
                                                      const std::string& request_body,
                                                      const std::optional<SecretText>& access_token,
                                                      const TtsLimits& limits) {
    const std::string job_id = TRY(submit(client, config, request_body, access_token, limits));
    const std::string audio_url =
        TRY(await_audio_url(client, config, job_id, access_token, limits));
    return download(client, config, audio_url, access_token, limits);
}

}  // namespace tolvane::auth
