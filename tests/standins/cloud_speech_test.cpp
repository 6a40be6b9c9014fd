// The cloud stand-in's speech routes: a job's stream and audio for its own
// user's live token, and the refusals of everyone else.

#include <gtest/gtest.h>

#include "cloud/cloud_standin.hpp"
#include "cloud/speech_wav.hpp"
#include "cloud_client.hpp"

namespace tolvane::standins::cloud {
namespace {

using testing::CloudClient;
using testing::error_message;

class CloudSpeechRoutes : public ::testing::Test {
protected:
    // Signs up two users on one server, so that a live token can be tried on somebody else's job.
    void SetUp() override {
        auto server = start_cloud_standin({.clock = &m_clock});
        ASSERT_TRUE(server.has_value()) << server.error().display();
        m_server = std::move(*server);
        m_cloud = std::make_unique<CloudClient>(*m_server);
        m_ann = m_cloud->signup("ann@example.org", "secret-1")["accessToken"].get<std::string>();
        m_bo = m_cloud->signup("bo@example.org", "secret-2")["accessToken"].get<std::string>();
    }
    // Takes the body as text and sends it unchanged, so a test decides exactly which fields are
    // present. CloudClient's post has no place for a token.
    http::Response submit(std::string_view token, std::string body) const {
        http::Request request{.method = http::Method::Post,
                              .url = m_server->url("/v1/tts"),
                              .headers = {{"Authorization", "Bearer " + std::string(token)}},
                              .body = std::move(body)};
        return *http::HttpClient().send(request);
    }

    ManualClock m_clock;
    // Declared before the client that refers to it and after the clock it was given, so
    // destruction runs client, server, clock.
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<CloudClient> m_cloud;
    std::string m_ann;
    std::string m_bo;
};

// A request the route accepts; the refusals below leave out its text or change its format.
const std::string JOB = R"({"text":"Hi","format":"wav","voice":null,"speed":1.0})";

TEST_F(CloudSpeechRoutes, JobStreamsItsEventsAndServesTheTone) {
    auto queued = submit(m_ann, JOB);
    ASSERT_EQ(queued.status, 200);
    // The server is new for each test, so the first job submitted gets this id and the paths below
    // can be written out.
    EXPECT_EQ(nlohmann::json::parse(queued.body)["job_id"], "job-1");

    auto stream = m_cloud->get_bearer("/v1/tts/job-1/stream", m_ann);
    ASSERT_EQ(stream.status, 200);
    EXPECT_EQ(stream.header("Content-Type"), "text/event-stream");
    // Searched for rather than compared in full, so other events may surround it. The blank line
    // is what ends an event in a text/event-stream.
    EXPECT_NE(stream.body.find("event: progress\ndata: {\"progress\":40}\n\n"), std::string::npos);
    // Matching the end of the stream shows that nothing follows the complete event, whose address
    // is the one fetched next.
    EXPECT_TRUE(
        stream.body.ends_with("event: complete\ndata: {\"audio_url\":\"/v1/tts/job-1/audio\"}\n\n"))
        << stream.body;

    auto audio = m_cloud->get_bearer("/v1/tts/job-1/audio", m_ann);
    ASSERT_EQ(audio.status, 200);
    EXPECT_EQ(audio.body, sine_wav());
    // 44 bytes of WAV header and 12000 of sound, 12044 in all.
    EXPECT_EQ(audio.body.size(), 44u + 2 * 6000);
    EXPECT_EQ(audio.body.substr(0, 4), "RIFF");
    // Starts at byte 8 because bytes 4 to 7 hold the RIFF size.
    EXPECT_EQ(audio.body.substr(8, 8), "WAVEfmt ");
}

TEST_F(CloudSpeechRoutes, RefusesOtherUsersUnknownJobsAndBadRequests) {
    // The job has to exist first: otherwise the refusals for job-1 could come from a missing job
    // rather than from the token.
    ASSERT_EQ(submit(m_ann, JOB).status, 200);
    struct Refusal {
        http::Response answer;
        int status;
        std::string message;
    };
    // The requests are sent while the array is being filled, from top to bottom, and the loop
    // afterwards just compares. Bo's token is live, yet Ann's job answers it with the same 401 as
    // an unknown token; a 404 is what Ann gets for a job that does not exist.
    const Refusal refusals[] = {
        {submit("at_unknown", JOB), 401, "Invalid or expired access token"},
        {submit(m_ann, R"({"format":"wav"})"), 400, "Invalid request body"},
        {submit(m_ann, R"({"text":"Hi","format":"mp3"})"), 400, "Unsupported format: mp3"},
        {m_cloud->get_bearer("/v1/tts/job-1/stream", m_bo), 401, "Invalid or expired access token"},
        {m_cloud->get_bearer("/v1/tts/job-1/audio", "at_unknown"), 401,
         "Invalid or expired access token"},
        {m_cloud->get_bearer("/v1/tts/job-9/stream", m_ann), 404, "Job not found"},
    };
    for (const Refusal& refusal : refusals) {
        // The expected message is printed to identify the row that failed.
        EXPECT_EQ(refusal.answer.status, refusal.status) << refusal.message;
        EXPECT_EQ(error_message(refusal.answer), refusal.message);
    }
}

}  // namespace
}  // namespace tolvane::standins::cloud
