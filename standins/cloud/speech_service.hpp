#pragma once
// The speech routes of the cloud stand-in. A job is submitted, followed on its
// event stream and its audio fetched, each with the bearer token of a live
// session of the account routes:
//
//   POST /v1/tts              {"text": …, "format": "wav", voice, speed, …}
//                             → 200 {"job_id": "job-<n>", "status": "queued"}
//   GET  /v1/tts/<id>/stream  → 200 text/event-stream: "queued", two "progress"
//                             events and "complete" with {"audio_url": "/v1/tts/<id>/audio"}
//   GET  /v1/tts/<id>/audio   → 200 audio/wav, a quarter second of sine (speech_wav.hpp)
//
// Job ids count from job-1 in each server, so a test can script a fault on a
// job's routes before it submits. Refusals carry {"error":{"message":…}}: 400
// a body that is not a job request or asks for a format other than "wav"; 401
// a missing, unknown or expired bearer token, or a job of another user; 404 an
// unknown job.
//
// Threads: any; one lock guards the jobs.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "cloud/account_service.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::cloud {

class SpeechService {
public:
    explicit SpeechService(std::shared_ptr<AccountService> accounts);

    StandinReply submit(const StandinRequest& request);
    StandinReply stream(const StandinRequest& request);
    StandinReply audio(const StandinRequest& request);

private:
    struct Job {
        std::string user_id;
    };
    // The job the request's path names, when its bearer may see it; else the refusal.
    StandinReply with_job(const StandinRequest& request,
                          StandinReply (*answer)(const std::string& job_id));

    std::shared_ptr<AccountService> m_accounts;
    std::mutex m_mutex;
    std::uint64_t m_next_job = 1;
    std::map<std::string, Job> m_jobs;
};

void add_speech_routes(RouteTable& routes, const std::shared_ptr<AccountService>& accounts);

}  // namespace tolvane::standins::cloud
