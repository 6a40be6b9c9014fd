// POST /v1/tts/synthesize with a scripted engine: the answer and its file,
// the refusal of a body over the limit and the server's plain-text ones, the route's own error
// bodies (all carrying error_code), the 32 permits, and the cache folder's sweep.

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "bridge_fixture.hpp"
#include "mcp_socket/speech_cache.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Each test sends real requests through the fixture's call, while m_speak stands in for the engine
// and decides whether it yields samples, an error or a wait. The fixture's m_engine_ready, m_cache
// and m_synthesis_permits are shared with the route, so a test arranges them before its request
// and reads the permits after the reply. Two parameterised suites build on this class: one sends
// raw bodies that are refused as bodies, the other arranges a failure and compares the JSON error.
// The cache tests at the end need no bridge and call write_speech_file on a temporary folder.
class SpeechRouteTest : public BridgeTest {
protected:
    // Takes the body as text, because malformed JSON or a repeated key can't be held in a Json
    // object. Callers that pass no headers, such as speak, rely on the call being accepted as
    // JSON.
    testing::HttpReply speak_raw(const std::string& body,
                                 std::vector<std::pair<std::string, std::string>> headers = {}) {
        return call("POST", "/v1/tts/synthesize", body, std::move(headers));
    }
    testing::HttpReply speak(const Json& body) { return speak_raw(body.dump()); }
};

TEST_F(SpeechRouteTest, WritesTheWavInTheCacheFolderAndAnswersItsPath) {
    // The engine lambda keeps a reference to this vector, so it must outlive both requests.
    std::vector<float> speeds;
    m_speak = [&](const audio::ZarozavRequest& request) {
        speeds.push_back(request.speed);
        return TextResult<std::string>(speech_wav(36000));
    };
    const auto first = speak(Json{{"text", "Hello."}, {"voice", "am_adam"}});
    ASSERT_EQ(first.status, 200) << first.body;
    const Json body = Json::parse(first.body);
    // The session id is made by the route, so the expected file name can only be built from the
    // answer.
    const std::string session = body["mcp_session_id"];
    const fs::path file = m_cache / "tts_mcp" / ("sess_" + session + ".wav");
    // The four keys in their order; 36000 samples at 24 kHz last 1.5 s.
    EXPECT_EQ(first.body, R"({"audio_path":")" + file.string() +
                              R"(","duration_ms":1500,"voice":"am_adam","mcp_session_id":")" +
                              session + R"("})");
    // The size is compared with a freshly made WAV, so a truncated file would show here even
    // though the answer looks right.
    EXPECT_EQ(fs::file_size(file), speech_wav(36000).size());

    // The speed is sent as the integer 2 and must reach the engine as 2.0F; the first request sent
    // none and must reach it as 1.0F.
    const Json second =
        Json::parse(speak(Json{{"text", "Hi."}, {"voice", "am_adam"}, {"speed", 2}}).body);
    EXPECT_NE(second["audio_path"], body["audio_path"]);
    EXPECT_EQ(speeds, (std::vector<float>{1.0F, 2.0F}));
    EXPECT_TRUE(m_host->changes().empty());
    // Both permits must be back once the replies have arrived, or later requests would slowly run
    // out of them.
    EXPECT_EQ(m_synthesis_permits->in_use(), 0u);
}

// One body with the content type it is sent under, and the plain-text refusal expected for that
// pair.
struct BodyCase {
    std::string what;
    std::string body;
    std::string content_type;
    int status;
    // Only the start of the reply is compared; whatever detail follows it is left open.
    std::string starts_with;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BodyCase. Failures then print the case's words instead of raw bytes.
void PrintTo(const BodyCase& c, std::ostream* out) {
    *out << c.what;
}

class SpeechBodies : public SpeechRouteTest, public ::testing::WithParamInterface<BodyCase> {};

// Refused before the sign-in check, so a signed-out caller gets them too.
TEST_P(SpeechBodies, AreRefusedInPlainTextBeforeTheSignInCheck) {
    // A signed-out caller with a good body gets 401, so any other status here shows that the body
    // was judged first.
    sign_out();
    const BodyCase& c = GetParam();
    const auto reply = speak_raw(c.body, {{"Content-Type", c.content_type}});
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_TRUE(reply.body.starts_with(c.starts_with)) << reply.body;
    EXPECT_EQ(reply.header("content-type").value_or(""), "text/plain; charset=utf-8");
}

// Text that doesn't parse as JSON gets 400, while JSON of the wrong shape gets 422: an object cut
// off after its comma is 400, a number for text is 422. A repeated key counts as wrong shape. The
// "not json" case carries a well-formed body, so its 415 comes from the content type alone. Tests
// are named by index because the descriptions contain spaces, which GoogleTest names can't.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SpeechBodies,
    ::testing::Values(
        BodyCase{"not json", R"({"text":"a","voice":"v"})", "text/plain", 415,
                 "Expected request with `Content-Type: application/json`"},
        BodyCase{"malformed", R"({"text":"a",)", "application/json", 400,
                 "Failed to parse the request body as JSON: "},
        BodyCase{"trailing characters", R"({"text":"a","voice":"v"} x)", "application/json", 400,
                 "Failed to parse the request body as JSON: "},
        BodyCase{"text is a number", R"({"text":1,"voice":"v"})", "application/json", 422,
                 "Failed to deserialize the JSON body into the target type: "},
        BodyCase{"voice missing", R"({"text":"a"})", "application/json", 422,
                 "Failed to deserialize the JSON body into the target type: "},
        BodyCase{"repeated key", R"({"text":"a","text":"b","voice":"v"})", "application/json", 422,
                 "Failed to deserialize the JSON body into the target type: "},
        BodyCase{"array of two", R"(["a","v"])", "application/json", 422,
                 "Failed to deserialize the JSON body into the target type: "},
        BodyCase{"speed as text", R"({"text":"a","voice":"v","speed":"1"})", "application/json",
                 422, "Failed to deserialize the JSON body into the target type: "}),
    [](const ::testing::TestParamInfo<BodyCase>& param) { return std::to_string(param.index); });

// A body past the route's limit is never read; the refusal names its code as
// the other routes' do, and the limit in characters the agent can keep to.
TEST_F(SpeechRouteTest, ABodyOverTheLimitIsTooLargeWithTheLimit) {
    // The size refusal too must come before the sign-in check, or this would be a 401.
    sign_out();
    const auto reply = speak(Json{{"text", std::string(10'000'000, 'a')}, {"voice", "am_adam"}});
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(reply.header("content-type").value_or(""), "application/json");
    const Json body = Json::parse(reply.body);
    EXPECT_EQ(body["error_code"], "request_too_large");
    // Comparing the dumped text also fails on an extra key or on a limit sent as a string.
    EXPECT_EQ(body["data"].dump(), R"({"limit_characters":25000})");
    EXPECT_EQ(body["message"],
              "That request is too large for Tolvane Studio to accept. text_to_speech takes at "
              "most 25000 characters at a time. Split the text into shorter pieces and "
              "synthesise each one.");
}

// A body may also be an array in the order text, voice, speed. All three places must be filled,
// though null will do for the speed; the two-element array among the refused bodies gets 422.
TEST_F(SpeechRouteTest, AnArrayOfAllThreeAndASignedOutCallerWithAGoodBody) {
    EXPECT_EQ(speak_raw(R"(["a","am_adam",null])").status, 200);
    sign_out();
    const auto refused = speak(Json{{"text", "a"}, {"voice", "am_adam"}});
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.body, "");
}

// One way for a synthesis to fail: arrange sets it up, text is then sent, and status and body
// describe the reply.
struct FailureCase {
    std::string what;
    // Takes the base fixture because SpeechFailures is declared later and itself needs this
    // struct. The cases cast back to SpeechFailures, which holds because only that suite runs
    // them.
    std::function<void(SpeechRouteTest&)> arrange;
    std::string text;
    int status;
    // The whole expected reply, except that message_starts is no reply key: it asks for a prefix
    // check of message instead of an exact match.
    Json body;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.what;
}

// The arranging methods are public because the lambdas in the case list are not members of the
// class.
class SpeechFailures : public SpeechRouteTest, public ::testing::WithParamInterface<FailureCase> {
public:
    // The answer is captured by copy, since the engine is called after this method has returned.
    void engine_answers(TextResult<std::string> answer) {
        m_speak = [answer](const audio::ZarozavRequest&) { return answer; };
    }
    void engine_not_ready() { m_engine_ready = false; }
    void cache_is_a_file() {
        // The parent must exist first: without it the stream would fail silently, no file would
        // block the folder, and the synthesis would succeed.
        fs::create_directories(m_cache.parent_path());
        std::ofstream(m_cache) << "x";
    }
};

TEST_P(SpeechFailures, AnswerTheRouteErrorBodyWithItsCode) {
    const FailureCase& c = GetParam();
    c.arrange(*this);
    const auto reply = speak(Json{{"text", c.text}, {"voice", "am_adam"}});
    ASSERT_EQ(reply.status, c.status) << reply.body;
    Json body = Json::parse(reply.body);
    // The same code is sent under both keys, so clients reading either one see the same value.
    EXPECT_EQ(body["error"], body["error_code"]);
    // When only the start of the message is fixed, both sides drop their message entry and the
    // rest must be equal. For 25001 characters that leaves error, error_code and the cap of 25000,
    // so a missing or added key still fails.
    if (c.body.contains("message_starts")) {
        EXPECT_TRUE(body["message"].get<std::string>().starts_with(
            c.body["message_starts"].get<std::string>()))
            << body["message"];
        body.erase("message");
        Json expected = c.body;
        expected.erase("message_starts");
        EXPECT_EQ(body, expected);
    } else {
        EXPECT_EQ(body, c.body);
    }
    // A failed request must give back any permit it took, just as a successful one does.
    EXPECT_EQ(m_synthesis_permits->in_use(), 0u);
}

// Repeats a string rather than a char, so one character may span several bytes.
std::string characters(std::size_t count, std::string_view one) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += one;
    return out;
}

// The first case is one past the cap of 25000. Empty text is not refused for its length: it
// reaches the engine and fails only because no samples come back. The last case checks just a
// prefix, leaving the rest of the folder error open.
INSTANTIATE_TEST_SUITE_P(
    Failures, SpeechFailures,
    ::testing::Values(
        FailureCase{"one character over the cap", [](SpeechRouteTest&) {}, characters(25001, "a"),
                    413,
                    Json{{"error", "text_too_long"},
                         {"error_code", "text_too_long"},
                         {"cap", 25000},
                         {"message_starts", "That text is 25001 characters long"}}},
        FailureCase{
            "engine still loading",
            [](SpeechRouteTest& test) { static_cast<SpeechFailures&>(test).engine_not_ready(); },
            "a", 503,
            Json{{"error", "engine_unavailable"},
                 {"error_code", "engine_unavailable"},
                 {"message",
                  "TTS engine is not loaded. Open Tolvane Studio and wait for downloads to "
                  "complete."}}},
        FailureCase{"unknown voice",
                    [](SpeechRouteTest& test) {
                        // The engine's own words are passed on behind "engine: ". The voice sent
                        // is still am_adam; the scripted answer alone makes this case fail.
                        static_cast<SpeechFailures&>(test).engine_answers(
                            std::unexpected(std::string("unknown voice 'zz'")));
                    },
                    "a", 500,
                    Json{{"error", "synthesize_failed"},
                         {"error_code", "synthesize_failed"},
                         {"message", "engine: unknown voice 'zz'"}}},
        FailureCase{"empty text, no samples",
                    [](SpeechRouteTest& test) {
                        // An empty string is a successful engine answer without audio, so the
                        // route itself has to turn it into an error.
                        static_cast<SpeechFailures&>(test).engine_answers(std::string());
                    },
                    "", 500,
                    Json{{"error", "synthesize_failed"},
                         {"error_code", "synthesize_failed"},
                         {"message", "engine: empty audio"}}},
        FailureCase{
            "cache folder cannot be made",
            [](SpeechRouteTest& test) { static_cast<SpeechFailures&>(test).cache_is_a_file(); },
            "a", 500,
            Json{{"error", "synthesize_failed"},
                 {"error_code", "synthesize_failed"},
                 {"message_starts", "io: create_dir_all: "}}}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::to_string(param.index); });

TEST_F(SpeechRouteTest, CharactersAreCountedAsScalarValuesNotBytes) {
    // This letter takes two bytes in UTF-8, so the text is 50000 bytes but exactly 25000
    // characters. Counting bytes would answer 413; the 200 also shows that the cap itself is
    // allowed.
    EXPECT_EQ(speak(Json{{"text", characters(25000, "é")}, {"voice", "am_adam"}}).status, 200);
}

TEST_F(SpeechRouteTest, TheThirtyThirdSynthesisIsRefusedAtOnceUntilOneEnds) {
    std::promise<void> release;
    // A shared future can be copied and waited on by many threads, so one set_value lets every
    // held synthesis go.
    std::shared_future<void> released = release.get_future().share();
    m_speak = [released](const audio::ZarozavRequest&) {
        released.wait();
        return TextResult<std::string>(speech_wav(2400));
    };
    std::vector<std::future<testing::HttpReply>> running;
    for (std::size_t i = 0; i < SYNTHESIS_PERMITS; ++i) {
        // The async policy is needed: a deferred call would not start until get, and no permit
        // would ever be taken.
        running.push_back(std::async(std::launch::async, [this] {
            return speak(Json{{"text", "a"}, {"voice", "am_adam"}});
        }));
    }
    // The threads start at their own pace, so this polls for up to 2000 times 5 ms, about ten
    // seconds. Sending the extra request sooner could give it a free permit, and it would then
    // wait instead of being refused.
    for (int attempt = 0; attempt < 2000 && m_synthesis_permits->in_use() < SYNTHESIS_PERMITS;
         ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(m_synthesis_permits->in_use(), SYNTHESIS_PERMITS);
    // The other routes are still answered while every synthesis waits.
    EXPECT_EQ(call("GET", "/healthz").status, 200);
    const auto refused = speak(Json{{"text", "a"}, {"voice", "am_adam"}});
    ASSERT_EQ(refused.status, 429);
    const Json body = Json::parse(refused.body);
    EXPECT_EQ(body["error_code"], "concurrency_cap_reached");
    EXPECT_EQ(body["retry_after_ms"], 100);
    release.set_value();
    // Every reply is collected before the last request, so that one finds permits free again. Its
    // engine call returns at once because the shared future is already set.
    for (auto& reply : running) EXPECT_EQ(reply.get().status, 200);
    EXPECT_EQ(speak(Json{{"text", "a"}, {"voice", "am_adam"}}).status, 200);
}

class SpeechCacheTest : public ::testing::Test {
protected:
    // Makes a cache file that looks age hours old by the clock later given to write_speech_file.
    // The temporary stream closes at the end of its statement, before the time is set, so the
    // write can't overwrite the older time.
    void file(const std::string& name, std::size_t bytes, std::chrono::hours age) {
        const fs::path path = m_dir.path() / "tts_mcp" / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << std::string(bytes, 'x');
        fs::last_write_time(path, std::chrono::file_clock::from_sys(m_clock.now() - age));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(m_dir.path() / "tts_mcp")) {
            out.push_back(entry.path().filename().string());
        }
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared.
        std::ranges::sort(out);
        return out;
    }

    testing::TempDir m_dir;
    ManualClock m_clock{std::chrono::system_clock::now()};
};

// With a 24-hour limit and a cap of 90 bytes, sess_old goes for its 25 hours. The files a, b and
// new then hold 120 bytes, so the oldest, sess_a, goes too and leaves 80. The two files aged 100
// hours stay because one lacks the sess_ prefix and the other the .wav ending.
TEST_F(SpeechCacheTest, OldFilesGoThenTheOldestUntilUnderTheCap) {
    file("sess_old.wav", 10, std::chrono::hours(25));
    file("sess_a.wav", 40, std::chrono::hours(3));
    file("sess_b.wav", 40, std::chrono::hours(2));
    file("notes.wav", 10, std::chrono::hours(100));
    file("sess_c.txt", 10, std::chrono::hours(100));
    // The link's name fits the sweep's pattern and its target is 100 hours old, yet both link and
    // target must remain.
    fs::create_symlink(m_dir.path() / "tts_mcp" / "notes.wav",
                       m_dir.path() / "tts_mcp" / "sess_link.wav");
    auto written = write_speech_file(m_dir.path(), "new", std::string(40, 'y'), m_clock,
                                     {.max_age = std::chrono::hours(24), .max_bytes = 90});
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(names(), (std::vector<std::string>{"notes.wav", "sess_b.wav", "sess_c.txt",
                                                 "sess_link.wav", "sess_new.wav"}));
}

}  // namespace
}  // namespace tolvane::mcp_socket
