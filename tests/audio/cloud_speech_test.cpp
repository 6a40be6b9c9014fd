// The cloud speech command against the cloud stand-in: the audio filed in the
// project, the one new job after a 401, a stream left open after its final
// event, and the failure texts of each stage.

#include "audio/cloud_speech_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "audio/audio_db.hpp"
#include "auth/auth_events.hpp"
#include "auth/sign_in.hpp"
#include "auth/token_store.hpp"
#include "cloud/cloud_standin.hpp"
#include "cloud/speech_wav.hpp"
#include "infra/paths.hpp"
#include "project/project_db.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using standins::BreakAnswer;
using standins::Fault;
using testing::TempDir;

const std::string PROJECT = "p1";

// Runs the command against a local cloud server with a signed-in account and a project that has
// one speaker, s1. A test sets a fault on an endpoint, calls generate(), and then checks the
// result, the server's request log and what was filed in the project.
class CloudSpeech : public ::testing::Test {
protected:
    void SetUp() override {
        // Sign-up and refresh announce themselves; nobody listens here.
        auth::set_auth_event_emitter([](const auth::AuthEvent&) { return TextResult<void>{}; });
        testing::make_bare_project(PROJECT);
        ASSERT_TRUE(project::init_project_db(PROJECT));
        auto db = audio::open_audio_db(PROJECT);
        ASSERT_TRUE(
            db->execute("INSERT INTO speakers (id, project_id, name, created_at, "
                        "updated_at) VALUES ('s1', ?1, 'Nora', 'x', 'x')",
                        PROJECT));

        // The server reads the same clock that places() hands to the client, so one advance() ages
        // the tokens for both sides at once.
        auto cloud = standins::cloud::start_cloud_standin({.clock = &m_clock});
        ASSERT_TRUE(cloud.has_value()) << cloud.error().display();
        m_cloud = std::move(*cloud);
        m_state = std::make_unique<auth::AuthState>(auth::make_auth_config(m_cloud->url("")));
        // Registering stores the account's tokens under the app directory, where generate() then
        // finds them through the same places().
        auto user = auth::register_account(*m_state, "ann@example.org",
                                           auth::SecretText("pw-12345678"), "Ann", true, places());
        ASSERT_TRUE(user.has_value()) << user.error().message;
        // Drops the sign-up requests, so the counts and the three-entry log in the tests hold the
        // command's own requests alone.
        m_cloud->request_log().clear();
    }

    // The emitter is process-wide and would otherwise stay set for whichever test runs next.
    void TearDown() override { auth::set_auth_event_emitter(nullptr); }

    auth::AccountPlaces places() const { return {m_app.path(), m_clock}; }
    // The default request is valid, so a test that calls generate() bare fails or succeeds by the
    // server's answers alone.
    TextResult<AudioFile> generate(auth::GenerateTtsInput input = {.project_id = PROJECT,
                                                                   .speaker_id = "s1",
                                                                   .text = "Hello there."}) {
        return generate_cloud_speech(*m_state, input, places(), m_limits);
    }
    // Matches method and path exactly. Requests answered by a fault are in the log too, which lets
    // the tests count refused attempts.
    std::size_t requests(std::string_view method, std::string_view path) const {
        auto entries = m_cloud->request_log().entries();
        return std::ranges::count_if(entries, [&](const standins::LoggedRequest& entry) {
            return entry.method == method && entry.path == path;
        });
    }
    // A folder that does not exist counts as 0 files, since a command that fails early may not
    // have created it.
    static std::size_t files_in_audio_folder() {
        std::error_code error;
        auto entries = fs::directory_iterator(paths::project_audio_dir(PROJECT), error);
        return error ? 0 : static_cast<std::size_t>(std::distance(entries, {}));
    }
    static std::int64_t audio_rows() {
        auto db = audio::open_audio_db(PROJECT);
        auto count = db->prepare("SELECT COUNT(*) FROM audio_files");
        EXPECT_EQ(*count->step(), sqlite::Step::Row);
        return count->column_int64(0);
    }

    // Members are destroyed in reverse: the auth state first, then the server, and after it the
    // clock the server points to and the directories.
    TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    TempDir m_app;
    ManualClock m_clock;
    // Short enough that a job waiting on a stream that never ends fails the test quickly.
    auth::TtsLimits m_limits{.submit = 5s, .stream = 5s, .download = 5s};
    std::unique_ptr<standins::StandinServer> m_cloud;
    std::unique_ptr<auth::AuthState> m_state;
};

TEST_F(CloudSpeech, AudioLandsInTheProjectWithItsRow) {
    auto audio = generate({.project_id = PROJECT,
                           .speaker_id = "s1",
                           .text = "Hello there.",
                           .voice = "warm",
                           .cfg_weight = 0.3,
                           .speed = 1.5});
    ASSERT_TRUE(audio.has_value()) << audio.error();

    // Folder and name are checked apart: the file lies directly in the project's audio folder and
    // is named after the row's id.
    EXPECT_EQ(fs::path(audio->file_path).parent_path(), paths::project_audio_dir(PROJECT));
    EXPECT_EQ(fs::path(audio->file_path).filename(), audio->id + ".wav");
    const std::string wav = standins::cloud::sine_wav();
    EXPECT_EQ(testing::read_file(audio->file_path), wav);
    EXPECT_EQ(audio->file_size, static_cast<std::int64_t>(wav.size()));
    EXPECT_EQ(audio->speaker_name, "Nora");
    EXPECT_EQ(audio->prompt_text, "Hello there.");
    EXPECT_EQ(audio->voice, "warm");
    EXPECT_EQ(audio->cfg_weight, 0.3);
    EXPECT_EQ(audio->speed, 1.5);
    EXPECT_FALSE(audio->exaggeration);
    EXPECT_EQ(audio_rows(), 1);

    // One job is three requests in this order: submit, follow the stream, download. Exactly three
    // also rules out a token refresh. A fresh server names its first job job-1, which is why the
    // faults below can give a path before the job exists.
    auto entries = m_cloud->request_log().entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, "/v1/tts");
    EXPECT_EQ(entries[1].path, "/v1/tts/job-1/stream");
    EXPECT_EQ(entries[2].path, "/v1/tts/job-1/audio");
}

TEST(CloudSpeechBody, KeysInByteOrderAbsentOptionsNull) {
    // Unset options are sent as null rather than left out, and the project and speaker ids do not
    // appear in the body at all. Quotes in the text are escaped.
    EXPECT_EQ(auth::tts_request_body({.project_id = "p", .speaker_id = "s", .text = "Hi \"you\""}),
              R"({"cfg_weight":null,"exaggeration":null,"format":"wav","speed":null,)"
              R"("text":"Hi \"you\"","voice":null})");
    // A whole number given for a decimal option is written as 2.0, and an empty text is still sent
    // as an empty string.
    EXPECT_EQ(auth::tts_request_body(
                  {.text = "", .voice = "v", .exaggeration = 2, .cfg_weight = 0.1, .speed = 0.75}),
              R"({"cfg_weight":0.1,"exaggeration":2.0,"format":"wav","speed":0.75,"text":"",)"
              R"("voice":"v"})");
}

TEST_F(CloudSpeech, ExpiredAccessTokenIsRefreshedAndTheJobRunsOnceMore) {
    // The service now refuses the stored access token; the refresh trades it for a live one.
    m_clock.advance(std::chrono::hours(2));
    auto audio = generate();
    ASSERT_TRUE(audio.has_value()) << audio.error();
    // The first submit is refused, one refresh follows, and the second submit starts the job that
    // succeeds. The single row shows that the refused attempt filed nothing.
    EXPECT_EQ(requests("POST", "/v1/tts"), 2u);
    EXPECT_EQ(requests("POST", "/v1/auth/refresh"), 1u);
    EXPECT_EQ(audio_rows(), 1);
}

TEST_F(CloudSpeech, A401OnTheStreamStartsAWholeNewJob) {
    // The fault is tied to job-1's stream. The retry submits again and gets job-2, whose stream
    // has no fault, so the download is expected under job-2. Retrying the stream request alone
    // would meet the 401 again.
    m_cloud->faults().set("GET", "/v1/tts/job-1/stream",
                          {.status = 401, .body = R"({"error":{"message":"expired"}})"});
    auto audio = generate();
    ASSERT_TRUE(audio.has_value()) << audio.error();
    EXPECT_EQ(requests("POST", "/v1/tts"), 2u);
    EXPECT_EQ(requests("GET", "/v1/tts/job-2/audio"), 1u);
    // The cloud refused a token whose stored expiry is still ahead: refreshed all the same.
    EXPECT_EQ(requests("POST", "/v1/auth/refresh"), 1u);
}

TEST_F(CloudSpeech, SecondFailureAfterTheRefreshEndsTheCommandUnchanged) {
    // This fault has no count and so meets both submits. The second 401 is handed back in the
    // server's words instead of leading to a third submit, which keeps a service that refuses
    // every token from looping the command.
    m_cloud->faults().set("POST", "/v1/tts", {.status = 401, .body = R"({"error":"no"})"});
    auto audio = generate();
    ASSERT_FALSE(audio.has_value());
    EXPECT_EQ(audio.error(), R"(TTS server returned 401 Unauthorized: {"error":"no"})");
    EXPECT_EQ(requests("POST", "/v1/tts"), 2u);
}

TEST_F(CloudSpeech, StreamLeftOpenAfterItsFinalEventDoesNotHoldTheJob) {
    // The final event arrives but the connection stays open, so a client that waits for the end of
    // the stream would hang until its limit.
    m_cloud->faults().set("GET", "/v1/tts/job-1/stream", {.break_answer = BreakAnswer::HoldOpen});
    const auto started = std::chrono::steady_clock::now();
    auto audio = generate();
    ASSERT_TRUE(audio.has_value()) << audio.error();
    // The bound of 3 seconds lies below the 5 second stream limit, so a client that got through by
    // timing out would still fail. It is measured in real time because the manual clock does not
    // move by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_EQ(testing::read_file(audio->file_path), standins::cloud::sine_wav());
}

TEST_F(CloudSpeech, WithoutTokensTheJobIsSentWithoutOneAndNotRetried) {
    // With the tokens gone there is nothing to refresh with, so the 401 ends the command after one
    // submit and the server's own text is kept. Compare the refused refresh below, which gives a
    // different message.
    ASSERT_TRUE(auth::remove_stored_tokens(m_app.path()));
    auto audio = generate();
    ASSERT_FALSE(audio.has_value());
    EXPECT_EQ(audio.error(), R"(TTS server returned 401 Unauthorized: )"
                             R"({"error":{"message":"Invalid or expired access token"}})");
    EXPECT_EQ(requests("POST", "/v1/tts"), 1u);
}

TEST_F(CloudSpeech, RefusedRefreshEndsWithAuthenticationFailed) {
    // Two hours age the access token past use, so the submit gets a 401 and leads to the refresh.
    // When that is refused too, its answer is replaced by a fixed text and no second submit
    // follows.
    m_clock.advance(std::chrono::hours(2));
    m_cloud->faults().set("POST", "/v1/auth/refresh", {.status = 401, .body = "{}"});
    auto audio = generate();
    ASSERT_FALSE(audio.has_value());
    EXPECT_EQ(audio.error(), "Authentication failed");
    EXPECT_EQ(requests("POST", "/v1/tts"), 1u);
}

TEST_F(CloudSpeech, MissingSpeakerRemovesTheWavAndNamesTheDatabaseError) {
    // The error comes from filing the row, not from looking up the speaker's name, which would
    // read "Query returned no rows". A missing name therefore does not end the command by itself;
    // the foreign key does, and the audio file must not stay behind.
    auto audio = generate({.project_id = PROJECT, .speaker_id = "ghost", .text = "t"});
    ASSERT_FALSE(audio.has_value());
    EXPECT_EQ(audio.error(), "Database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(files_in_audio_folder(), 0u);
    EXPECT_EQ(audio_rows(), 0);
}

// One failure at one endpoint; the requests before it are answered normally, so the fault decides
// at which stage the command ends.
struct StageFault {
    std::string name;
    std::string method;
    std::string path;
    Fault fault;
    std::string error;  // the text, or its beginning when it ends in ": "
};

class CloudSpeechFailure : public CloudSpeech, public ::testing::WithParamInterface<StageFault> {};

TEST_P(CloudSpeechFailure, EndsWithTheStagesText) {
    const StageFault& stage = GetParam();
    m_cloud->faults().set(stage.method, stage.path, stage.fault);
    auto audio = generate();
    ASSERT_FALSE(audio.has_value());
    // Texts ending this way go on with details from the network or JSON library, which can differ
    // between systems, so their fixed beginning is compared. The others are compared whole.
    if (stage.error.ends_with(": ")) {
        EXPECT_TRUE(audio.error().starts_with(stage.error)) << audio.error();
    } else {
        EXPECT_EQ(audio.error(), stage.error);
    }
    // None of the table's faults is a 401, so a second submit would mean that an ordinary failure
    // was retried.
    EXPECT_EQ(requests("POST", "/v1/tts"), 1u);
    EXPECT_EQ(files_in_audio_folder(), 0u);
}

// These paths hold for the first job of a fresh server; a second job has its own paths, and a
// fault set here does not touch it.
const std::string STREAM = "/v1/tts/job-1/stream";
const std::string AUDIO = "/v1/tts/job-1/audio";

// The rows follow the job from submit through stream to download. At each stage a refused status,
// a dropped connection and a body cut short have their own texts, so the message tells how far the
// job got. A job_id of 7 is refused like a missing one because it must be a string. A stream that
// ends cleanly after a progress event is an error of its own, apart from a broken read, and a 200
// with no bytes is not filed as audio.
INSTANTIATE_TEST_SUITE_P(
    Table, CloudSpeechFailure,
    ::testing::Values(StageFault{"SubmitRefused",
                                 "POST",
                                 "/v1/tts",
                                 {.status = 503, .body = R"({"e":1})"},
                                 R"(TTS server returned 503 Service Unavailable: {"e":1})"},
                      StageFault{"SubmitUnanswered",
                                 "POST",
                                 "/v1/tts",
                                 {.break_answer = BreakAnswer::DropConnection},
                                 "TTS submit failed: "},
                      StageFault{"SubmitNotJson",
                                 "POST",
                                 "/v1/tts",
                                 {.status = 200, .body = "queued"},
                                 "TTS submit parse failed: "},
                      StageFault{"SubmitWithoutJobId",
                                 "POST",
                                 "/v1/tts",
                                 {.status = 200, .body = R"({"id":7})"},
                                 "No job_id in TTS response"},
                      StageFault{"SubmitWithNumericJobId",
                                 "POST",
                                 "/v1/tts",
                                 {.status = 200, .body = R"({"job_id":7})"},
                                 "No job_id in TTS response"},
                      StageFault{"StreamRefused",
                                 "GET",
                                 STREAM,
                                 {.status = 404, .body = "{}"},
                                 "TTS SSE returned 404 Not Found: {}"},
                      StageFault{"StreamUnanswered",
                                 "GET",
                                 STREAM,
                                 {.break_answer = BreakAnswer::DropConnection},
                                 "TTS SSE connect failed: "},
                      StageFault{"StreamDropped",
                                 "GET",
                                 STREAM,
                                 {.break_answer = BreakAnswer::TruncateBody},
                                 "TTS SSE read failed: "},
                      StageFault{
                          "StreamReportsFailure",
                          "GET",
                          STREAM,
                          {.status = 200,
                           .body = "event: failed\ndata: {\"error\":\"voice unavailable\"}\n"},
                          "voice unavailable"},
                      StageFault{"StreamEndsUndecided",
                                 "GET",
                                 STREAM,
                                 {.status = 200, .body = "event: progress\ndata: {}\n"},
                                 "TTS SSE stream ended without a complete or failed event"},
                      StageFault{"AudioRefused",
                                 "GET",
                                 AUDIO,
                                 {.status = 410, .body = "gone"},
                                 "TTS audio download returned 410 Gone: gone"},
                      StageFault{"AudioUnanswered",
                                 "GET",
                                 AUDIO,
                                 {.break_answer = BreakAnswer::DropConnection},
                                 "TTS audio download failed: "},
                      StageFault{"AudioCutShort",
                                 "GET",
                                 AUDIO,
                                 {.break_answer = BreakAnswer::TruncateBody},
                                 "TTS audio read failed: "},
                      StageFault{"AudioEmpty",
                                 "GET",
                                 AUDIO,
                                 {.status = 200, .body = ""},
                                 "No audio data received from TTS server"}),
    [](const auto& test_case) { return test_case.param.name; });

// A refusal met once, and whether it should lead to a refresh and a new job. When retried is true
// the command succeeds and the error field is not read.
struct RefusedRequest {
    std::string name;
    std::string method;
    std::string path;
    Fault fault;  // met by the first job only
    bool retried;
    std::string error;  // the command's text when it is not retried
};

class CloudSpeechRefusal : public CloudSpeech,
                           public ::testing::WithParamInterface<RefusedRequest> {};

// Only an answer 401 refreshes the token and starts a new job; a text that
// merely holds "401" (the server's body, the job's own failure) does not.
TEST_P(CloudSpeechRefusal, OnlyTheStatus401StartsANewJob) {
    const RefusedRequest& c = GetParam();
    Fault fault = c.fault;
    // The fault is used up by the first request it meets, so a retried job runs through to its
    // audio. Without the count the 401 rows would fail twice and end in an error.
    fault.count = 1;
    m_cloud->faults().set(c.method, c.path, fault);
    auto audio = generate();
    if (c.retried) {
        ASSERT_TRUE(audio.has_value()) << audio.error();
    } else {
        ASSERT_FALSE(audio.has_value());
        EXPECT_EQ(audio.error(), c.error);
    }
    // A retry means 2 submits and 1 refresh, no retry 1 and 0. Counting both catches a client that
    // refreshes the token without running the job again, or runs it again with the old token.
    EXPECT_EQ(requests("POST", "/v1/tts"), c.retried ? 2u : 1u);
    EXPECT_EQ(requests("POST", "/v1/auth/refresh"), c.retried ? 1u : 0u);
}

// The 401 with an empty body must still be retried, so the decision cannot depend on the body. In
// the 503 row and the failed event the digits 401 are part of the message, and a search of the
// error text would wrongly start a new job. The plain 500 is the case with no 401 anywhere.
INSTANTIATE_TEST_SUITE_P(
    Table, CloudSpeechRefusal,
    ::testing::Values(
        RefusedRequest{"UnauthorizedWithABody",
                       "POST",
                       "/v1/tts",
                       {.status = 401, .body = R"({"error":"expired"})"},
                       true,
                       ""},
        RefusedRequest{
            "UnauthorizedWithoutABody", "POST", "/v1/tts", {.status = 401, .body = ""}, true, ""},
        RefusedRequest{
            "UnavailableWhoseBodySays401",
            "POST",
            "/v1/tts",
            {.status = 503, .body = R"({"error":"queue 401 is full"})"},
            false,
            R"(TTS server returned 503 Service Unavailable: {"error":"queue 401 is full"})"},
        RefusedRequest{"ServerError",
                       "POST",
                       "/v1/tts",
                       {.status = 500, .body = R"({"error":"boom"})"},
                       false,
                       R"(TTS server returned 500 Internal Server Error: {"error":"boom"})"},
        // The stream's failed event, in the service's words.
        RefusedRequest{
            "FailedEventThatSays401",
            "GET",
            STREAM,
            {.status = 200, .body = "event: failed\ndata: {\"error\":\"error 401: voice busy\"}\n"},
            false,
            "error 401: voice busy"}),
    [](const auto& test_case) { return test_case.param.name; });

struct AudioPath {
    std::string name;
    std::string audio_url;  // "{other}" stands for the other listener's host and port
};

class CloudSpeechAudioPath : public CloudSpeech, public ::testing::WithParamInterface<AudioPath> {};

// The audio path comes from the service's answer; one that would reach
// another host is refused before the token goes anywhere.
TEST_P(CloudSpeechAudioPath, NeverTakesTheTokenToAnotherHost) {
    // A second listener with no routes, whose log shows whether any request reached it. Its port
    // is known only once it runs, hence the placeholder in the table.
    auto other = standins::StandinServer::start(standins::RouteTable());
    ASSERT_TRUE(other.has_value()) << other.error().display();
    std::string audio_url = GetParam().audio_url;
    if (const auto at = audio_url.find("{other}"); at != std::string::npos)
        audio_url.replace(at, 7, "127.0.0.1:" + std::to_string((*other)->port()));
    // A job the client starts again after a refreshed token meets the same answer.
    for (const std::string& stream : {STREAM, std::string("/v1/tts/job-2/stream")}) {
        // The answer is a well-formed complete event, so the audio_url is the one thing left to
        // refuse. The body ends right after its data line, and the client is expected to act on
        // the event all the same.
        m_cloud->faults().set(
            "GET", stream,
            Fault{.status = 200,
                  .body = "event: complete\ndata: {\"audio_url\":\"" + audio_url + "\"}\n"});
    }

    auto audio = generate();
    ASSERT_FALSE(audio.has_value());
    // The message repeats the address as the service sent it, so for the empty row it ends right
    // after the colon and space.
    EXPECT_EQ(audio.error(),
              "TTS audio download failed: audio_url is not a path of the service: " + audio_url);
    // The error text alone would not show that nothing was sent first; the empty log does.
    EXPECT_TRUE((*other)->request_log().entries().empty());
    EXPECT_EQ(files_in_audio_folder(), 0u);
}

// Put after the service's address, a leading @ turns that address into the user part and makes the
// other listener the host. Two slashes name a new host although the text starts with a slash, so
// testing for one slash is not enough. A name without a slash would run into the port number, and
// an empty one names no file.
INSTANTIATE_TEST_SUITE_P(Table, CloudSpeechAudioPath,
                         ::testing::Values(AudioPath{"UserPartBeforeAHost", "@{other}/a.wav"},
                                           AudioPath{"NetworkPath", "//{other}/a.wav"},
                                           AudioPath{"NoLeadingSlash", "a.wav"},
                                           AudioPath{"Empty", ""}),
                         [](const auto& test_case) { return test_case.param.name; });

}  // namespace
}  // namespace tolvane::audio
