#include "cloud/speech_service.hpp"

#include <optional>
#include <utility>

#include <boost/describe/class.hpp>

#include "cloud/cloud_refusal.hpp"
#include "cloud/speech_wav.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::standins::cloud {

namespace {

constexpr std::string_view JOBS_PATH = "/v1/tts/";

struct JobRequest {
    std::string text;
    std::string format;
    std::optional<std::string> voice;
    std::optional<double> exaggeration;
    std::optional<double> cfg_weight;
    std::optional<double> speed;
};
BOOST_DESCRIBE_STRUCT(JobRequest, (), (text, format, voice, exaggeration, cfg_weight, speed))

struct JobQueued {
    std::string job_id;
    std::string status;
};
BOOST_DESCRIBE_STRUCT(JobQueued, (), (job_id, status))

struct JobProgress {
    int progress = 0;
};
BOOST_DESCRIBE_STRUCT(JobProgress, (), (progress))

struct JobComplete {
    std::string audio_url;
};
BOOST_DESCRIBE_STRUCT(JobComplete, (), (audio_url))

// "job-3" of "/v1/tts/job-3/stream".
std::string job_id_of(std::string_view path) {
    path.remove_prefix(JOBS_PATH.size());
    return std::string(path.substr(0, path.find('/')));
}

template <class Data>
std::string event(std::string_view name, const Data& data) {
    return "event: " + std::string(name) + "\ndata: " + json::to_text(data) + "\n\n";
}

StandinReply events_of(const std::string& job_id) {
    std::string body = ": connected\n\n";
    body += event("queued", JobQueued{job_id, "queued"});
    body += event("progress", JobProgress{40});
    body += event("progress", JobProgress{90});
    body += event("complete", JobComplete{std::string(JOBS_PATH) + job_id + "/audio"});
    return {200,
            {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}},
            std::move(body)};
}

StandinReply audio_of(const std::string&) {
    return {200, {{"Content-Type", "audio/wav"}}, sine_wav()};
}

}  // namespace

SpeechService::SpeechService(std::shared_ptr<AccountService> accounts)
    : m_accounts(std::move(accounts)) {}

StandinReply SpeechService::submit(const StandinRequest& request) {
    auto user_id = m_accounts->bearer_user(request);
    if (!user_id) return bad_bearer();
    auto body = json::from_text<JobRequest>(request.body);
    if (!body) return bad_body();
    if (body->format != "wav") return refusal(400, "Unsupported format: " + body->format);

    std::lock_guard lock(m_mutex);
    std::string job_id = "job-" + std::to_string(m_next_job++);
    m_jobs[job_id] = Job{std::move(*user_id)};
    return StandinReply::json(200, json::to_text(JobQueued{job_id, "queued"}));
}

StandinReply SpeechService::with_job(const StandinRequest& request,
                                     StandinReply (*answer)(const std::string& job_id)) {
    auto user_id = m_accounts->bearer_user(request);
    if (!user_id) return bad_bearer();
    const std::string job_id = job_id_of(request.path);
    std::lock_guard lock(m_mutex);
    auto job = m_jobs.find(job_id);
    if (job == m_jobs.end()) return refusal(404, "Job not found");
    if (job->second.user_id != *user_id) return bad_bearer();
    return answer(job_id);
}

StandinReply SpeechService::stream(const StandinRequest& request) {
    return with_job(request, &events_of);
}

StandinReply SpeechService::audio(const StandinRequest& request) {
    return with_job(request, &audio_of);
}

void add_speech_routes(RouteTable& routes, const std::shared_ptr<AccountService>& accounts) {
    auto service = std::make_shared<SpeechService>(accounts);
    auto bind = [service](StandinReply (SpeechService::*route)(const StandinRequest&)) {
        return
            [service, route](const StandinRequest& request) { return (*service.*route)(request); };
    };
    routes.add("POST", "/v1/tts", bind(&SpeechService::submit));
    routes.add("GET", "/v1/tts/*/stream", bind(&SpeechService::stream));
    routes.add("GET", "/v1/tts/*/audio", bind(&SpeechService::audio));
}

}  // namespace tolvane::standins::cloud
