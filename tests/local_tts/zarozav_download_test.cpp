// The engine's download against the cloud stand-in's model store: what is
// fetched for each state of the model folder, the progress windows, the
// status events in order, one download at a time, and every failure ending
// in the error status with its text, no temporary file and the completed
// files kept.

#include "local_tts/zarozav_download.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "auth/token_store.hpp"
#include "infra/json/codec.hpp"
#include "local_tts/model_files.hpp"
#include "model_download/model_store.hpp"
#include "support/failure_text.hpp"
#include "zarozav_fixture.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;
using model_download::testing::sha256_hex;
using standins::BreakAnswer;
using testing::LoaderProbe;
using testing::ZarozavFiles;
using testing::ZarozavWorld;
using tolvane::testing::failure_text;
using tolvane::testing::read_file;
using Skip = std::set<std::string, std::less<>>;
using Texts = std::vector<std::string>;

// The expected events are compared as whole JSON texts, so these must match the codec's output
// exactly.
constexpr const char* LOADING = R"({"status":"loading"})";
constexpr const char* READY = R"({"status":"ready"})";

// The 18 points from 80 to 98 are shared by whole-number division: a window starts at 80 + 18 * i
// / n and ends at 80 + 18 * (i + 1) / n. For voice 1 of 28 that is 80 + 18 / 28 = 80 to 80 + 36 /
// 28 = 81. Each window ends where the next begins, so progress has no gaps.
TEST(VoiceWindow, EqualSharesOfEightyToNinetyEight) {
    const struct {
        std::size_t i, n;
        int start, end;
    } cases[] = {
        {0, 1, 80, 98},
        {0, 2, 80, 89},
        {1, 2, 89, 98},
        // With 28 voices consecutive windows may start alike.
        {0, 28, 80, 80},
        {1, 28, 80, 81},
        {2, 28, 81, 81},
        {27, 28, 97, 98},
    };
    for (const auto& c : cases) {
        const auto window = voice_window(c.i, c.n);
        EXPECT_EQ(window.start, c.start) << c.i << "/" << c.n;
        EXPECT_EQ(window.end, c.end) << c.i << "/" << c.n;
    }
}

class ZarozavDownload : public ::testing::Test {
protected:
    // The store serves the same bytes that m_files holds, which is what lets expect_complete
    // compare the disk with m_files.
    ZarozavDownload() { m_files.put_in(m_store); }

    KindedResult<void> download() {
        // Each call makes its own context, so a test can download again, even from inside a
        // running download.
        model_download::DownloadContext context = m_store.context();
        return download_into_state(m_world.m_state, m_world.m_host, context);
    }
    fs::path model_dir() const { return zarozav_model_dir(m_store.app_dir()); }
    // Puts the files straight into the model folder without a request; the names in skip are left
    // out.
    void install(const Skip& skip = {}) { m_files.install(m_store.app_dir(), skip); }
    void expect_complete() const {
        // The comparison is wrapped in EXPECT_TRUE so that a mismatch does not print the whole
        // binary content.
        EXPECT_TRUE(read_file(model_dir() / ZAROZAV_MODEL_FILE) == m_files.model);
        for (std::string_view voice : ZAROZAV_VOICES) {
            EXPECT_TRUE(read_file(voice_file(model_dir(), voice)) == m_files.voice(voice)) << voice;
        }
    }
    // No file streaming under a temporary name is left behind.
    void expect_no_temporary() const {
        // The iterator throws when the folder does not exist, so call this only after a download
        // that has created it. extension() gives the last suffix, so "x.onnx.tmp" is found as
        // ".tmp".
        for (const auto& entry : fs::recursive_directory_iterator(model_dir())) {
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        }
    }
    std::size_t count(const std::vector<int>& percents, int value) const {
        return static_cast<std::size_t>(std::ranges::count(percents, value));
    }

    // Members are constructed in this order, and m_world takes its folder from m_store, so m_store
    // has to stay ahead of it.
    model_download::testing::ModelStore m_store;
    ZarozavFiles m_files;
    ZarozavWorld m_world{m_store.app_dir()};
};

TEST_F(ZarozavDownload, AnEmptyFolderIsFetchedWholeThenLoaded) {
    ASSERT_TRUE(download()) << m_store.log();
    expect_complete();
    expect_no_temporary();
    EXPECT_EQ(m_world.stored(), READY);
    EXPECT_TRUE(m_world.engine_installed());
    EXPECT_EQ(m_store.requests("GET", "/v1/models/zarozav/zarozav-v1.0-q8.onnx"), 1u);
    EXPECT_EQ(m_store.requests("POST", "/v1/models/zarozav/presign-batch"), 1u);
    // A path that ends in a slash counts the requests below it, here one for each of the 28
    // voices.
    EXPECT_EQ(m_store.requests("GET", "/r2/zarozav/voices/"), 28u);

    const Texts events = m_world.m_events.texts();
    // Fatal, because the indexes below count back three events from the end.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), R"({"status":"downloading","pct":0})");
    EXPECT_EQ(events[events.size() - 3], R"({"status":"downloading","pct":100})");
    EXPECT_EQ(events[events.size() - 2], LOADING);
    EXPECT_EQ(events.back(), READY);
    const std::vector<int> percents = m_world.m_events.percents();
    // Progress may repeat a value but must never go backwards.
    EXPECT_TRUE(std::ranges::is_sorted(percents)) << ::testing::PrintToString(percents);
    // Every voice window's start is announced, the model's end and the last voice's end reached.
    for (std::size_t i = 0; i < ZAROZAV_VOICES.size(); ++i) {
        // At least once and not exactly once, as neighbouring windows can share a start: voices 0
        // and 1 both begin at 80.
        EXPECT_GE(count(percents, voice_window(i, 28).start), 1u) << i;
    }
    // Only the last window ends at 98 and none starts there, so the value appears once.
    EXPECT_EQ(count(percents, 98), 1u);
    EXPECT_EQ(m_world.out(),
              "[local_tts] tts_download started\n[local_tts] loading engine...\n"
              "[local_tts] Zarozav TTS ready after download\n");
}

// The model is fetched again whenever a voice is missing; only the missing
// voices are presigned, each in its half of 80 to 98.
TEST_F(ZarozavDownload, OnlyTheMissingVoicesAreFetchedAfterTheModel) {
    // The model is already on disk in this case, yet the next checks expect it to be requested
    // again because two voices are missing.
    install({"af_nova", "bm_lewis"});
    ASSERT_TRUE(download()) << m_store.log();
    expect_complete();
    EXPECT_EQ(m_store.requests("GET", "/r2/zarozav/zarozav-v1.0-q8.onnx"), 1u);
    EXPECT_EQ(m_store.requests("POST", "/v1/models/zarozav/presign-batch"), 1u);
    EXPECT_EQ(m_store.requests("GET", "/r2/zarozav/voices/af_nova.bin"), 1u);
    EXPECT_EQ(m_store.requests("GET", "/r2/zarozav/voices/bm_lewis.bin"), 1u);
    // The total under the voices folder equals the two single requests above, so no voice already
    // present was fetched again.
    EXPECT_EQ(m_store.requests("GET", "/r2/zarozav/voices/"), 2u);

    const std::vector<int> percents = m_world.m_events.percents();
    EXPECT_TRUE(std::ranges::is_sorted(percents)) << ::testing::PrintToString(percents);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    // Each window's end is reached and the next one's start announced.
    EXPECT_EQ(count(percents, 80), 2u) << ::testing::PrintToString(percents);
    // With two voices the windows meet at 80 + 18 / 2 = 89: once as the end of the first and once
    // as the start of the second. In the same way 80 is both the model's end and the first voice's
    // start.
    EXPECT_EQ(count(percents, 89), 2u) << ::testing::PrintToString(percents);
    EXPECT_EQ(count(percents, 98), 1u) << ::testing::PrintToString(percents);
    EXPECT_EQ(count(percents, 100), 1u);
    // Nothing is announced between the end of the last voice and the final 100.
    EXPECT_TRUE(std::ranges::all_of(percents, [](int p) { return p <= 98 || p == 100; }));
}

TEST_F(ZarozavDownload, AMissingModelAloneIsFetchedWithoutAPresignBatch) {
    install({"zarozav-v1.0-q8.onnx"});
    ASSERT_TRUE(download()) << m_store.log();
    expect_complete();
    // The path is a prefix, so this rules out a POST to any route below it: with no voice missing
    // there is nothing to presign in a batch.
    EXPECT_EQ(m_store.requests("POST", "/v1/models/"), 0u);
    const Texts events = m_world.m_events.texts();
    EXPECT_EQ(Texts(events.end() - 3, events.end()),
              (Texts{R"({"status":"downloading","pct":100})", LOADING, READY}));
}

TEST_F(ZarozavDownload, ACompleteFolderLoadsWithoutTheNetwork) {
    install();
    // Set without an announcement, so the event list holds only what the download itself reports.
    // An earlier error does not block a new attempt.
    m_world.m_state.status->set(status::Error{"earlier"}, Announce::No);
    ASSERT_TRUE(download());
    // With nothing to fetch, no downloading status appears, not even one of 0 percent.
    EXPECT_EQ(m_world.m_events.texts(), (Texts{LOADING, READY}));
    EXPECT_TRUE(m_store.cloud().request_log().entries().empty());
}

// A ready engine counts as success and a running download or load as an error. In both cases the
// call returns without touching the status.
TEST_F(ZarozavDownload, ReadyOrBusyStatesAnswerAtOnce) {
    const struct {
        TtsStatus before;
        std::optional<std::string> error;
    } cases[] = {
        {status::Ready{}, std::nullopt},
        {status::Downloading{0}, "TTS download already in progress"},
        {status::Downloading{55}, "TTS download already in progress"},
        {status::Loading{}, "TTS download already in progress"},
    };
    for (const auto& c : cases) {
        m_world.m_state.status->set(c.before, Announce::No);
        auto done = download();
        EXPECT_EQ(done.has_value(), !c.error);
        if (c.error) {
            EXPECT_EQ(failure_text(done.error()), *c.error);
        }
        EXPECT_EQ(m_world.stored(), json::to_text(c.before));
    }
    // Checked once after the loop, so it covers the four cases together: no event, no request, no
    // folder created and no load.
    EXPECT_TRUE(m_world.m_events.texts().empty());
    EXPECT_TRUE(m_store.cloud().request_log().entries().empty());
    EXPECT_FALSE(fs::exists(model_dir()));
    EXPECT_EQ(m_world.m_loader.calls, 0);
}

// A second download asked for while the first waits on its presign is
// refused; the first then runs to its end.
TEST_F(ZarozavDownload, TwoDownloadsNeverRunAtOnce) {
    // The outer optional tells whether the second call happened at all; the result inside tells
    // how it ended.
    std::optional<KindedResult<void>> second;
    // The delay makes the first presign wait on the store's timer, and that wait is the moment at
    // which the step below runs. The count of 1 limits the fault to one request.
    m_store.cloud().faults().set("GET", "/v1/models/zarozav/zarozav-v1.0-q8.onnx",
                                 {.delay = std::chrono::milliseconds(1), .count = 1});
    // The second download runs nested inside the first, on the same state, so it meets the status
    // that the first has already set.
    m_store.timer().step = [&] { second = download(); };
    ASSERT_TRUE(download()) << m_store.log();
    ASSERT_TRUE(second.has_value());
    ASSERT_FALSE(*second);
    EXPECT_EQ(failure_text(second->error()), "TTS download already in progress");
    // One presign and one load in total: the refused call did no work of its own.
    EXPECT_EQ(m_store.requests("GET", "/v1/models/zarozav/zarozav-v1.0-q8.onnx"), 1u);
    EXPECT_EQ(m_world.m_loader.calls, 1);
}

// Files of one folder that differ only in their extension must not share a
// temporary name, so each streams under its full name plus ".tmp".
TEST_F(ZarozavDownload, AFileStreamsUnderItsFullNamePlusTmp) {
    // Optionals, so that a callback that never got to look at the disk fails the test and is not
    // taken for a false.
    std::optional<bool> appended;
    std::optional<bool> replaced;
    // The status cell is replaced by one whose callback looks at the folder while the download is
    // under way. The callback refers to locals of this test, so the cell must not announce
    // anything after the test body ends.
    m_world.m_state.status =
        std::make_shared<TtsStatusCell>(TtsStatus{status::Idle{}}, [&](const TtsStatus& status) {
            const auto* downloading = std::get_if<status::Downloading>(&status);
            // Only 1 to 79 percent is sampled, while the model is streaming. At 0 the temporary
            // file may not exist yet, and from 80 on the voices are being fetched.
            if (downloading == nullptr || downloading->pct == 0 || downloading->pct >= 80) return;
            appended = fs::exists(model_dir() / "zarozav-v1.0-q8.onnx.tmp");
            replaced = fs::exists(model_dir() / "zarozav-v1.0-q8.tmp");
        });
    ASSERT_TRUE(download());
    EXPECT_EQ(appended, true);
    EXPECT_EQ(replaced, false);
}

TEST_F(ZarozavDownload, AShortPresignAnswerFetchesOnlyTheVoicesItNames) {
    install({"af_nova", "bm_lewis"});
    // Two voices are missing but the answer will hold a single url. It carries no voice name, and
    // its bytes are expected in af_nova's file.
    const std::string url = m_store.cloud().url("/r2/zarozav/voices/af_nova.bin");
    m_store.cloud().faults().set(
        "POST", "/v1/models/zarozav/presign-batch",
        {.status = 200, .body = R"({"urls":[{"url":")" + url + R"(","expires_at":0}]})"});
    ASSERT_TRUE(download()) << m_store.log();
    EXPECT_TRUE(fs::exists(voice_file(model_dir(), "af_nova")));
    // A voice left out of the answer is no failure: the download still reaches 100 and ready, with
    // bm_lewis absent.
    EXPECT_FALSE(fs::exists(voice_file(model_dir(), "bm_lewis")));
    EXPECT_EQ(m_world.m_events.percents().back(), 100);
    EXPECT_EQ(m_world.stored(), READY);
}

// One way for a download to fail, with the start of its error text and the voices that must
// survive it. Only the start is compared because some messages go on with text that the test does
// not fix.
struct FailureCase {
    const char* name;
    const char* method;
    const char* path;  // the route the fault is set on; empty: signed out
    standins::Fault fault;
    std::string error_begins;
    std::set<std::string, std::less<>> kept;  // voices completed before the failure
};

// Adds a parameter to the existing fixture, which already derives from Test; that is why
// WithParamInterface is used and not TestWithParam.
class DownloadFailure : public ZarozavDownload,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailure, StoresTheErrorLeavesNoTemporaryAndARetryWorks) {
    const FailureCase& c = GetParam();
    // Read before the signed-out case removes them, so that the retry below can write the same
    // tokens back.
    const auto tokens = auth::read_stored_tokens(m_store.app_dir());
    ASSERT_TRUE(tokens && *tokens);
    if (*c.path == '\0') {
        ASSERT_TRUE(auth::remove_stored_tokens(m_store.app_dir()));
    } else {
        m_store.cloud().faults().set(c.method, c.path, c.fault);
    }
    auto failed = download();
    ASSERT_FALSE(failed);
    const std::string& text = failure_text(failed.error());
    EXPECT_TRUE(text.starts_with(c.error_begins)) << text;
    // The expected JSON is built by the codec, since an error text can contain quotes that need
    // escaping, such as the body {"e":1}.
    const std::string error = json::to_text(TtsStatus{status::Error{text}});
    EXPECT_EQ(m_world.stored(), error);
    EXPECT_EQ(m_world.m_events.texts().back(), error);
    EXPECT_NE(m_world.out().find("[local_tts] download failed: " + text + "\n"), std::string::npos)
        << m_world.out();
    EXPECT_EQ(m_world.m_loader.calls, 0);
    expect_no_temporary();
    for (std::string_view voice : ZAROZAV_VOICES) {
        // Works in both directions: a completed voice must still be there, and a voice not
        // completed must not be.
        EXPECT_EQ(fs::exists(voice_file(model_dir(), voice)), c.kept.contains(voice)) << voice;
    }

    // From the error status a new download starts, fetches what is missing and loads.
    m_store.cloud().faults().clear();
    // Written back for each case, though only the signed-out one removed them; this keeps the
    // retry the same for the whole table.
    ASSERT_TRUE(auth::write_stored_tokens(**tokens, m_store.app_dir()));
    // Cleared so that the count of voice requests below covers the retry alone.
    m_store.cloud().request_log().clear();
    ASSERT_TRUE(download()) << m_store.log();
    expect_complete();
    EXPECT_EQ(m_world.stored(), READY);
    // Kept voices are not fetched again: when the third voice failed after two were completed, the
    // retry asks for 28 - 2 = 26.
    EXPECT_EQ(m_store.requests("GET", "/r2/zarozav/voices/"), 28 - c.kept.size());
}

// A well-formed digest that cannot match a voice with content, so the check fails on the
// comparison and not on the format.
const std::string DIGEST_OF_NOTHING = sha256_hex("");

// The cases follow the order of a download: sign-in, the model's presign, its bytes, the batch
// presign, then the voices. Routes below /v1 hand out urls and those below /r2 serve the bytes, so
// a fault on one or the other picks the stage that breaks. Voices are fetched in order, which is
// why a failure at af_bella keeps af_alloy and af_aoede, while a failure before the voices keeps
// none.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadFailure,
    ::testing::Values(
        FailureCase{"SignedOut", "", "", {}, "Not authenticated — cannot download model", {}},
        FailureCase{"ModelPresignRefused",
                    "GET",
                    "/v1/models/zarozav/zarozav-v1.0-q8.onnx",
                    {.status = 500, .body = R"({"e":1})"},
                    R"(Server error 500 Internal Server Error: {"e":1})",
                    {}},
        FailureCase{"ModelTruncated",
                    "GET",
                    "/r2/zarozav/zarozav-v1.0-q8.onnx",
                    {.break_answer = BreakAnswer::TruncateBody},
                    "stream error: ",
                    {}},
        FailureCase{"ModelShorterThanItsLength",
                    "GET",
                    "/r2/zarozav/zarozav-v1.0-q8.onnx",
                    {.break_answer = BreakAnswer::WrongLength},
                    "stream error: received 150000 of 300000 bytes",
                    {}},
        FailureCase{"BatchPresignRefused",
                    "POST",
                    "/v1/models/zarozav/presign-batch",
                    {.status = 503, .body = "{}"},
                    "Batch presign error 503 Service Unavailable: {}",
                    {}},
        FailureCase{"BatchAnswerUnreadable",
                    "POST",
                    "/v1/models/zarozav/presign-batch",
                    {.status = 200, .body = R"({"files":[]})"},
                    "missing field `urls`",
                    {}},
        FailureCase{"ThirdVoiceMissingInTheStore",
                    "GET",
                    "/r2/zarozav/voices/af_bella.bin",
                    {.status = 404, .body = "{}"},
                    "R2 error 404 Not Found",
                    {"af_alloy", "af_aoede"}},
        FailureCase{"SecondVoiceCutShort",
                    "GET",
                    "/r2/zarozav/voices/af_aoede.bin",
                    {.break_answer = BreakAnswer::TruncateBody},
                    "stream error: ",
                    {"af_alloy"}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// A digest the store names that the bytes do not have: the file is never
// renamed into place.
TEST_F(ZarozavDownload, AVoiceWithTheWrongDigestIsNotKept) {
    // Stores the same bytes again under a digest that does not belong to them, so the transfer
    // itself succeeds and only the verification can fail.
    m_store.put("zarozav", "voices/af_sky.bin", m_files.voice("af_sky"), DIGEST_OF_NOTHING);
    auto failed = download();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failure_text(failed.error()), "SHA-256 " + sha256_hex(m_files.voice("af_sky")) +
                                                " does not match the expected " +
                                                DIGEST_OF_NOTHING);
    EXPECT_FALSE(fs::exists(voice_file(model_dir(), "af_sky")));
    // af_river was completed before af_sky was reached, and it stays: the failure discards only
    // the file being verified.
    EXPECT_TRUE(fs::exists(voice_file(model_dir(), "af_river")));
    expect_no_temporary();
}

TEST_F(ZarozavDownload, AFailedLoadKeepsTheFilesAndTheOldEngine) {
    auto old_engine = std::make_shared<int>(1);
    // An engine from before the download, which a failed load must leave in its slot.
    install_engine(*m_world.m_state.engine, testing::fake_engine(old_engine));
    m_world.m_loader.outcome = LoaderProbe::Outcome::Fail;
    auto failed = download();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failure_text(failed.error()), testing::LOAD_ERROR);
    const std::string error = json::to_text(TtsStatus{status::Error{failure_text(failed.error())}});
    const Texts events = m_world.m_events.texts();
    EXPECT_EQ(Texts(events.end() - 2, events.end()), (Texts{LOADING, error}));
    // The fake engine is the int seen through another pointer type, so only the addresses are
    // compared and the pointer is never dereferenced.
    EXPECT_EQ(m_world.m_state.engine->engine.get(),
              reinterpret_cast<ZarozavEngine*>(old_engine.get()));
    expect_complete();

    // The next download finds everything there and goes straight to loading.
    m_store.cloud().request_log().clear();
    // Both the events and the request log are emptied, so the checks that follow see the second
    // download alone.
    m_world.m_events.clear();
    m_world.m_loader.outcome = LoaderProbe::Outcome::Engine;
    ASSERT_TRUE(download());
    EXPECT_EQ(m_world.m_events.texts(), (Texts{LOADING, READY}));
    EXPECT_TRUE(m_store.cloud().request_log().entries().empty());
}

// Resources that cannot be found once the files are fetched leave an error,
// not "loading", so the user can download again once they are back.
TEST_F(ZarozavDownload, MissingResourcesAfterTheFetchLeaveAnErrorToRetryFrom) {
    const std::string missing =
        "TTS resources not found in resource_dir or " + m_world.m_dev.path().string();
    // Taken before the resources are removed, to know where to put the file back.
    const std::string lexicon = (m_world.m_resources / "tolvane_lexicon.json").string();
    m_world.remove_resources();
    auto failed = download();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failure_text(failed.error()), missing);
    EXPECT_EQ(m_world.stored(), json::to_text(TtsStatus{status::Error{missing}}));
    // Bringing the lexicon file back is enough for the resources to be found again. Its content
    // does not matter here, because the loader is a probe and not the real engine.
    tolvane::testing::write_file(lexicon, "{}");
    ASSERT_TRUE(download());
    EXPECT_EQ(m_world.stored(), READY);
}

TEST_F(ZarozavDownload, APanickedLoadIsReportedWithItsPrefix) {
    // An exception thrown by the load must not escape from the download; it comes back as an
    // ordinary error with a prefix.
    m_world.m_loader.outcome = LoaderProbe::Outcome::Throw;
    auto failed = download();
    ASSERT_FALSE(failed);
    const std::string message =
        "engine load task panicked: task failed with an exception: onnx session exploded";
    EXPECT_EQ(failure_text(failed.error()), message);
    // The log line starts with the message itself, without the "download failed: " that precedes a
    // failed fetch.
    EXPECT_NE(m_world.out().find("[local_tts] " + message + "\n"), std::string::npos);
    EXPECT_FALSE(m_world.engine_installed());
}

}  // namespace
}  // namespace tolvane::local_tts
