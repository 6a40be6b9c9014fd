// The narration routes on real projects with scripted engines: the status a
// file reports, narrate_file's refusals and counts, the background run as
// polled (rendered rows, a failed paragraph, runs that wait their turn), the
// deletion of narration and the speaker upsert.

#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>

#include "audio/audio_db.hpp"
#include "audio/paragraph_audio.hpp"
#include "bridge_fixture.hpp"
#include "infra/paths.hpp"
#include "not_utf8_refusal.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Sends requests to the narration routes through the bridge, then reads the answers, the audio
// rows and the recorded notifications to see what each request left behind. SetUp leaves a project
// with speech switched on, one speaker and a doc.md of three paragraphs, and the helpers fall back
// on these. A test that watches or steers the speaking sets m_speak before it starts a run,
// because the run calls it in the background. It then waits for the run to end before it compares
// what the callback collected. Notifications count from the last m_host->clear().
class NarrationRoutesTest : public BridgeTest {
protected:
    NarrationRoutesTest() : m_id(make_project()) {}

    // The order matters to the tests that follow: speech has to be on, because a start in a
    // project with it off answers 409, and a speaker has to exist before narrate() can name one.
    void SetUp() override {
        ASSERT_EQ(call("PATCH", "/v1/projects/settings",
                       Json{{"project_id", m_id}, {"enable_tts", true}}.dump())
                      .status,
                  200);
        m_speaker =
            Json::parse(speaker({{"name", "Narrator"}, {"voice", "af_bella"}}).body)["speaker_id"];
        m_paragraphs = write("doc.md", "One.\n\nTwo.\n\nThree.\n");
        // Drops what the setup itself recorded, so tests that compare the exact list of changes
        // see only their own requests.
        m_host->clear();
    }

    // The paragraph ids the write answered.
    std::vector<std::string> write(const std::string& path, const std::string& content) {
        // The reply is checked with EXPECT and not ASSERT because a fatal assertion can only
        // return from a void function.
        const auto reply =
            call("PUT", "/v1/files",
                 Json{{"project_id", m_id}, {"file_path", path}, {"content", content}}.dump());
        EXPECT_EQ(reply.status, 200) << reply.body;
        std::vector<std::string> ids;
        const Json body = Json::parse(reply.body);
        // The ids are kept in the order of the answer, which the tests rely on: m_paragraphs[1]
        // stands for "Two." and m_paragraphs[2] for "Three.".
        for (const Json& paragraph : body["paragraphs"]) ids.push_back(paragraph["id"]);
        return ids;
    }
    testing::HttpReply speaker(Json body) {
        body["project_id"] = m_id;
        return call("POST", "/v1/narration/speakers", body.dump());
    }
    // The project and the path overwrite whatever extra holds, while a speaker_id in extra wins
    // over the default one. With no paragraph_ids the start covers the whole file.
    testing::HttpReply narrate(Json extra = Json::object(), const std::string& path = "doc.md") {
        extra["project_id"] = m_id;
        extra["file_path"] = path;
        if (!extra.contains("speaker_id")) extra["speaker_id"] = m_speaker;
        return call("POST", "/v1/narration/jobs", extra.dump());
    }
    // The path goes into the query string unescaped, so it must not hold characters such as spaces
    // or &.
    testing::HttpReply status(const std::string& path = "doc.md") {
        return call("GET", "/v1/narration?project_id=" + m_id + "&file_path=" + path);
    }
    // Leaving out paragraph_ids deletes the narration of the whole file, rows included. An empty
    // list is a different request and deletes nothing.
    testing::HttpReply remove(Json extra = Json::object(), const std::string& path = "doc.md") {
        extra["project_id"] = m_id;
        extra["file_path"] = path;
        return call("DELETE", "/v1/narration", extra.dump());
    }
    // Returns the status answer polled once the run has ended, so callers can look at rows and
    // job_error without polling again. It suits only starts that have something to queue, since
    // "nothing_to_do" fails the check.
    Json started_and_finished(Json extra = Json::object(), const std::string& path = "doc.md") {
        const auto reply = narrate(std::move(extra), path);
        EXPECT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(Json::parse(reply.body)["status"], "started");
        return wait_for_narration(m_id, path);
    }

    std::string m_id;
    std::string m_speaker;
    // The ids of doc.md as SetUp wrote it. A later write() returns its ids but does not refresh
    // these.
    std::vector<std::string> m_paragraphs;
};

TEST_F(NarrationRoutesTest, AFileNeverNarratedReportsNoRowsAndTheSpeakers) {
    ASSERT_EQ(speaker({{"name", "Aside"}}).status, 200);
    const auto reply = status();
    ASSERT_EQ(reply.status, 200) << reply.body;
    const Json body = Json::parse(reply.body);
    EXPECT_EQ(body["running"], false);
    EXPECT_FALSE(body.contains("job_error"));
    // The document already has three paragraphs, yet the list is empty: saving a file makes no
    // audio rows, a start does.
    EXPECT_EQ(body["paragraphs"], Json::array());
    // "Aside" was added after "Narrator" but comes first. Its whole object is compared, so an
    // extra key would fail, and the generated id is taken from the answer itself.
    ASSERT_EQ(body["speakers"].size(), 2u);
    // By name; a speaker without a voice has no voice key.
    EXPECT_EQ(body["speakers"][0], Json({{"id", body["speakers"][0]["id"]}, {"name", "Aside"}}));
    EXPECT_EQ(body["speakers"][1]["voice"], "af_bella");
    EXPECT_EQ(body["tts_enabled"], true);
}

// One request and the refusal it must get. The values are built before a fixture has made its
// project, so "{id}" in the target and "{speaker}" in the body stand for ids that the test fills
// in when it runs.
struct Refusal {
    std::string what;
    std::string method;
    std::string target;
    std::optional<Json> body;  // project_id is added
    int status;
    std::string error;
    // With nullopt the test demands that the answer has no data key at all, rather than ignoring
    // one.
    std::optional<Json> data;
};

// GoogleTest finds this through the argument's namespace and uses it to describe the parameter of
// a failing case. Failures are then named by their description, which the numbered test names do
// not give.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.what;
}

class NarrationRefusals : public NarrationRoutesTest,
                          public ::testing::WithParamInterface<Refusal> {};

TEST_P(NarrationRefusals, AnswerTheErrorAndChangeNothing) {
    // Both files are there for every case, so a refusal of them is about their kind and not about
    // a missing file. Writing them also creates the Notes folder that the folder case asks for.
    for (const char* path : {"Notes/a.txt", "Notes/b.MD"}) {
        ASSERT_EQ(call("PUT", "/v1/files",
                       Json{{"project_id", m_id}, {"file_path", path}, {"content", "x"}}.dump())
                      .status,
                  200);
    }
    m_host->clear();
    const Refusal& c = GetParam();
    std::string target = c.target;
    // Replaces the four characters of "{id}", so "project_id={id}&file_path=Notes" carries the
    // real id. A target without the mark, such as the one with project_id=nope, is sent as it
    // stands.
    if (const std::size_t at = target.find("{id}"); at != std::string::npos)
        target.replace(at, 4, m_id);
    std::optional<std::string> body;
    if (c.body) {
        Json json = *c.body;
        if (!json.contains("project_id")) json["project_id"] = m_id;
        // Only the exact mark is swapped for the real speaker. An id such as "nobody" has to reach
        // the route unchanged to be refused as unknown.
        if (json.value("speaker_id", "") == "{speaker}") json["speaker_id"] = m_speaker;
        body = json.dump();
    }
    const auto reply = call(c.method, target, body);
    ASSERT_EQ(reply.status, c.status) << reply.body;
    const Json answer = Json::parse(reply.body);
    EXPECT_EQ(answer["error"], c.error);
    if (c.data)
        EXPECT_EQ(answer["data"], *c.data);
    else
        EXPECT_FALSE(answer.contains("data"));
    // A refusal must leave no trace: no notification goes out, and doc.md still has no audio rows,
    // even when a start named it.
    EXPECT_TRUE(m_host->changes().empty());
    auto rows = audio::query_paragraph_audio(m_id, "doc.md");
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->empty());
}

// Some cases pin the order of checks or a limit. The blank name sent with a bad voice expects no
// data, whereas a bad voice alone answers with the voice, so the name is checked first. The speeds
// 0.49 and 2.01 lie just outside 0.5 and 2.0, which the upsert test accepts. Sending p_x, p_x, p_y
// must list p_x once. Tests are named by index because GoogleTest allows no spaces or commas in a
// name.
INSTANTIATE_TEST_SUITE_P(
    Routes, NarrationRefusals,
    ::testing::Values(
        Refusal{"status, file_path twice", "GET",
                "/v1/narration?project_id={id}&file_path=doc.md&file_path=doc.md", std::nullopt,
                400, "invalid_input", std::nullopt},
        Refusal{"status, unknown project", "GET", "/v1/narration?project_id=nope&file_path=doc.md",
                std::nullopt, 404, "project_not_found", Json{{"project_id", "nope"}}},
        Refusal{"status, folder", "GET", "/v1/narration?project_id={id}&file_path=Notes",
                std::nullopt, 400, "invalid_input", std::nullopt},
        Refusal{"status, not markdown", "GET",
                "/v1/narration?project_id={id}&file_path=Notes/a.txt", std::nullopt, 400,
                "invalid_input", std::nullopt},
        Refusal{"status, missing file", "GET", "/v1/narration?project_id={id}&file_path=gone.md",
                std::nullopt, 404, "file_not_found", Json{{"file_path", "gone.md"}}},
        Refusal{"start, upper-case .MD", "POST", "/v1/narration/jobs",
                Json{{"file_path", "Notes/b.MD"}, {"speaker_id", "{speaker}"}}, 400,
                "invalid_input", std::nullopt},
        Refusal{"start, path outside", "POST", "/v1/narration/jobs",
                Json{{"file_path", "../doc.md"}, {"speaker_id", "{speaker}"}}, 400,
                "path_outside_project", std::nullopt},
        Refusal{"start, no speaker_id", "POST", "/v1/narration/jobs", Json{{"file_path", "doc.md"}},
                400, "invalid_input", std::nullopt},
        Refusal{"start, unknown speaker", "POST", "/v1/narration/jobs",
                Json{{"file_path", "doc.md"}, {"speaker_id", "nobody"}}, 404, "speaker_not_found",
                Json{{"speaker_id", "nobody"}}},
        Refusal{"start, unknown paragraphs once each", "POST", "/v1/narration/jobs",
                Json{{"file_path", "doc.md"},
                     {"speaker_id", "{speaker}"},
                     {"paragraph_ids", {"p_x", "p_x", "p_y"}}},
                400, "invalid_input", Json{{"unknown_paragraph_ids", {"p_x", "p_y"}}}},
        Refusal{"delete, unknown paragraphs", "DELETE", "/v1/narration",
                Json{{"file_path", "doc.md"}, {"paragraph_ids", {"p_x"}}}, 400, "invalid_input",
                Json{{"unknown_paragraph_ids", {"p_x"}}}},
        Refusal{"speaker, blank name with a bad voice", "POST", "/v1/narration/speakers",
                Json{{"name", "  "}, {"voice", "nope"}}, 400, "invalid_input", std::nullopt},
        Refusal{"speaker, voice in the wrong case", "POST", "/v1/narration/speakers",
                Json{{"name", "A"}, {"voice", "AF_BELLA"}}, 400, "invalid_input",
                Json{{"voice", "AF_BELLA"}}},
        Refusal{"speaker, too slow", "POST", "/v1/narration/speakers",
                Json{{"name", "A"}, {"speed", 0.49}}, 400, "invalid_input", std::nullopt},
        Refusal{"speaker, too fast", "POST", "/v1/narration/speakers",
                Json{{"name", "A"}, {"speed", 2.01}}, 400, "invalid_input", std::nullopt},
        Refusal{"speaker, unknown id", "POST", "/v1/narration/speakers",
                Json{{"name", "A"}, {"speaker_id", "nobody"}}, 404, "speaker_not_found",
                Json{{"speaker_id", "nobody"}}}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return std::to_string(param.index); });

TEST_F(NarrationRoutesTest, StartRefusesASwitchedOffProjectAndOneWithoutSpeakers) {
    const std::string other = make_project("Other");
    ASSERT_EQ(call("PUT", "/v1/files",
                   Json{{"project_id", other}, {"file_path", "doc.md"}, {"content", "A."}}.dump())
                  .status,
              200);
    // The same body is sent twice. Its speaker does not exist, so the first answer, tts_disabled,
    // also shows that the switch is checked before the speaker.
    const Json body{{"project_id", other}, {"file_path", "doc.md"}, {"speaker_id", "s"}};
    const auto off = call("POST", "/v1/narration/jobs", body.dump());
    EXPECT_EQ(off.status, 409);
    EXPECT_EQ(Json::parse(off.body)["error"], "tts_disabled");
    EXPECT_EQ(Json::parse(off.body)["data"], Json({{"project_id", other}}));

    ASSERT_EQ(call("PATCH", "/v1/projects/settings",
                   Json{{"project_id", other}, {"enable_tts", true}}.dump())
                  .status,
              200);
    // With speech on, the request gets as far as the speaker. A project with no speakers keeps the
    // usual error code but has a message of its own, and only its opening words are compared.
    const Json none = Json::parse(call("POST", "/v1/narration/jobs", body.dump()).body);
    EXPECT_EQ(none["error"], "speaker_not_found");
    EXPECT_TRUE(none["message"].get<std::string>().starts_with("This project has no speakers yet"));
}

TEST_F(NarrationRoutesTest, StartRefusesRowsItCanNoLongerMatchToParagraphs) {
    // Puts a row for a made-up paragraph id straight into the audio database, as if it were left
    // from an earlier text.
    auto rows = audio::sync_paragraph_audio(
        m_id, "doc.md", std::vector<audio::ParagraphSyncEntry>{{"p_old", "00000000"}},
        system_clock());
    ASSERT_TRUE(rows);
    // With the stored content gone, the start has nothing to tell it what became of p_old. It
    // answers 409 and lists the row's id instead of going on.
    fs::remove_all(project_folder(m_id) / ".studio" / "content");
    const auto reply = narrate();
    ASSERT_EQ(reply.status, 409) << reply.body;
    EXPECT_EQ(Json::parse(reply.body)["data"],
              Json({{"file_path", "doc.md"}, {"stranded_paragraph_ids", {"p_old"}}}));
}

// A document another program rewrote in another encoding is refused as read_file
// refuses it, naming the encoding, whether or not the editor's sidecar of the
// earlier text is still stored: nothing is spoken and no row is made.
TEST_F(NarrationRoutesTest, AFileThatIsNotUtf8IsRefusedNamingItsEncoding) {
    std::vector<std::string> spoken;
    // The callback would succeed if it were called, so the empty list at the end shows that the
    // refusal came before any speaking.
    m_speak = [&](const audio::ZarozavRequest& request) {
        spoken.emplace_back(request.text);
        return TextResult<std::string>(speech_wav(2400));
    };
    for (const bool sidecar_stored : {false, true}) {
        for (const auto& [bytes, encoding] : foreign_texts()) {
            SCOPED_TRACE(encoding + (sidecar_stored ? " over a stored sidecar" : ""));
            // This write goes through the bridge and so stores a sidecar. The foreign bytes then
            // go straight to disk, which leaves the sidecar describing a text that is no longer
            // there.
            if (sidecar_stored) write("foreign.md", "Earlier text.\n");
            testing::write_file(project_folder(m_id) / "foreign.md", bytes);
            expect_not_utf8_refusal(narrate(Json::object(), "foreign.md"), encoding);
            auto rows = audio::query_paragraph_audio(m_id, "foreign.md");
            ASSERT_TRUE(rows);
            EXPECT_TRUE(rows->empty());
            // Clears the stored sidecars so that the next text starts from the state its round
            // asks for. Without this, one left over would still be there in a round meant to have
            // none.
            fs::remove_all(project_folder(m_id) / ".studio" / "content");
        }
    }
    EXPECT_TRUE(spoken.empty());
}

TEST_F(NarrationRoutesTest, ARunRendersEveryParagraphAndLaterStartsFindNothingToDo) {
    std::vector<std::string> spoken;
    // The run fills this list in the background, and the test reads it only after
    // wait_for_narration has returned.
    m_speak = [&](const audio::ZarozavRequest& request) {
        spoken.emplace_back(request.text);
        return TextResult<std::string>(speech_wav(2400));
    };
    const auto started = narrate();
    ASSERT_EQ(started.status, 200) << started.body;
    // The raw text is compared, so the order of the keys is fixed as well as the counts.
    EXPECT_EQ(
        started.body,
        R"({"status":"started","total":3,"queued":3,"skipped_rendered":0,"skipped_in_progress":0})");
    const Json done = wait_for_narration(m_id, "doc.md");
    EXPECT_EQ(spoken, (std::vector<std::string>{"One.", "Two.", "Three."}));
    EXPECT_FALSE(done.contains("job_error"));
    ASSERT_EQ(done["paragraphs"].size(), 3u);
    for (const Json& paragraph : done["paragraphs"]) {
        EXPECT_EQ(paragraph["status"], "rendered");
        EXPECT_EQ(paragraph["speaker_id"], m_speaker);
        const fs::path audio = paragraph["audio_path"].get<std::string>();
        EXPECT_TRUE(audio.is_absolute()) << audio;
        EXPECT_TRUE(fs::exists(audio)) << audio;
    }
    // The start and its three paragraphs together give one notification, not one for each
    // paragraph.
    EXPECT_EQ(m_host->changes(), std::vector<std::string>{m_id + ":narration"});

    // All three rows are rendered by now, so they count as skipped, and total is still 3 because
    // it covers queued and skipped paragraphs alike.
    EXPECT_EQ(
        narrate().body,
        R"({"status":"nothing_to_do","total":3,"queued":0,"skipped_rendered":3,"skipped_in_progress":0})");
    // An empty list selects no paragraph, unlike a missing one, so even total is 0.
    EXPECT_EQ(
        narrate({{"paragraph_ids", Json::array()}}).body,
        R"({"status":"nothing_to_do","total":0,"queued":0,"skipped_rendered":0,"skipped_in_progress":0})");

    // The write gives an edited paragraph a new id; its old row keeps its
    // status until the next start syncs the rows and queues only the new one.
    write("doc.md", "One.\n\nTwo, changed.\n\nThree.\n");
    const Json edited = Json::parse(status().body);
    EXPECT_EQ(edited["paragraphs"][1]["status"], "rendered");
    // "One." and "Three." are skipped because their rows are still rendered, which leaves one of
    // the three paragraphs to queue.
    EXPECT_EQ(Json::parse(narrate().body)["queued"], 1);
    wait_for_narration(m_id, "doc.md");
    EXPECT_EQ(spoken.back(), "Two, changed.");
    // Force queues paragraphs that are already rendered, so the count goes back to 3.
    EXPECT_EQ(Json::parse(narrate({{"force", true}}).body)["queued"], 3);
    // The callback refers to a local list, so the run has to end before the test returns.
    wait_for_narration(m_id, "doc.md");
}

TEST_F(NarrationRoutesTest, AFailedParagraphFailsTheRunButNotTheOthers) {
    // The return type is spelled out because the branches return different types. "Two." fails
    // with a cause attached and "Three." with a bare string, so both forms of failure are covered.
    m_speak = [](const audio::ZarozavRequest& request) -> audio::NarrationResult<std::string> {
        if (request.text == "Two.") {
            return std::unexpected(audio::NarrationFailure(
                "TTS engine not loaded", audio::NarrationCause::EngineUnavailable));
        }
        if (request.text == "Three.") return std::unexpected(std::string("disk on fire"));
        return speech_wav(2400);
    };
    const Json done = started_and_finished();
    // The first failure's class is the run's; the raw text stays in the log.
    EXPECT_EQ(done["job_error"]["error_code"], "engine_unavailable");
    EXPECT_TRUE(done["job_error"]["message"].get<std::string>().starts_with(
        "Tolvane Studio's text-to-speech engine is not loaded"));
    EXPECT_EQ(done["paragraphs"][0]["status"], "rendered");
    EXPECT_EQ(done["paragraphs"][1]["status"], "error");
    // The row carries the same user-facing sentence as the run, not the engine's own "TTS engine
    // not loaded".
    EXPECT_EQ(done["paragraphs"][1]["error_message"], done["job_error"]["message"]);
    EXPECT_EQ(done["paragraphs"][2]["status"], "error");

    // A refused deletion leaves the run's outcome; a deletion that ran clears it.
    EXPECT_EQ(remove({{"paragraph_ids", {"p_none"}}}).status, 400);
    EXPECT_TRUE(Json::parse(status().body).contains("job_error"));
    // The failed paragraph had no audio, so the count is 0, yet the deletion did run: it sets the
    // row back to pending and clears the run's error.
    EXPECT_EQ(remove({{"paragraph_ids", {m_paragraphs[1]}}}).body, R"({"deleted":0})");
    const Json cleared = Json::parse(status().body);
    EXPECT_FALSE(cleared.contains("job_error"));
    EXPECT_EQ(cleared["paragraphs"][1]["status"], "pending");
    EXPECT_FALSE(cleared["paragraphs"][1].contains("error_message"));
}

TEST_F(NarrationRoutesTest, WhileARunIsGoingTheFileCannotBeStartedOrDeletedAgain) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> first_calls{0};
    std::vector<std::string> order;
    std::mutex order_mutex;
    m_speak = [&](const audio::ZarozavRequest& request) {
        // The counter gives 0 to the first call alone, so only "One." waits. The lock is taken
        // after the wait, so it is not held while the run is blocked.
        if (first_calls++ == 0) released.wait();
        std::lock_guard lock(order_mutex);
        order.emplace_back(request.text);
        return TextResult<std::string>(speech_wav(2400));
    };
    ASSERT_EQ(narrate().status, 200);
    write("other.md", "Other.\n");
    // A second file's run shows running while it waits for the first to end.
    ASSERT_EQ(Json::parse(narrate(Json::object(), "other.md").body)["status"], "started");
    EXPECT_EQ(Json::parse(status("other.md").body)["running"], true);

    // All three requests are sent while the list is built, before the first check, and each meets
    // the run that is still held. Deleting the document itself is refused just like deleting its
    // narration.
    for (const auto& reply :
         {narrate(), remove(),
          call("DELETE", "/v1/files", Json{{"project_id", m_id}, {"path", "doc.md"}}.dump())}) {
        ASSERT_EQ(reply.status, 409) << reply.body;
        const Json body = Json::parse(reply.body);
        EXPECT_EQ(body["error"], "narration_in_progress");
        EXPECT_EQ(body["data"]["file_path"], "doc.md");
        // A run that has only just begun may report 0, so the type is checked and not the value.
        EXPECT_TRUE(body["data"]["running_for_secs"].is_number_unsigned());
    }
    EXPECT_EQ(Json::parse(status().body)["running"], true);
    // This has to come before the waits, since neither run can finish while the first call is
    // held.
    release.set_value();
    wait_for_narration(m_id, "doc.md");
    wait_for_narration(m_id, "other.md");
    // "Other." comes last although its run was accepted while the first was still on "One.": runs
    // take turns and do not mix their paragraphs.
    EXPECT_EQ(order, (std::vector<std::string>{"One.", "Two.", "Three.", "Other."}));
}

// Two promises fix the order of events: first_started tells the test that the run is speaking, and
// release lets the run go on once the rows have been changed.
TEST_F(NarrationRoutesTest, AParagraphWhoseRowWentMidRunIsSkippedAndTheRowsReconciled) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> first_started;
    std::vector<std::string> spoken;
    m_speak = [&](const audio::ZarozavRequest& request) {
        // The list stays empty until the first call has passed its wait, so only that call enters
        // here. A second set_value on the same promise would throw.
        if (spoken.empty()) {
            first_started.set_value();
            released.wait();
        }
        spoken.emplace_back(request.text);
        return TextResult<std::string>(speech_wav(2400));
    };
    ASSERT_EQ(narrate().status, 200);
    // Without this wait the rows could be changed before the run had reached its first paragraph,
    // and the case of a row lost midway would not be tested.
    first_started.get_future().wait();
    // The interface syncs the rows without the third paragraph while the first is spoken.
    auto rows = audio::query_paragraph_audio(m_id, "doc.md");
    ASSERT_TRUE(rows);
    std::vector<audio::ParagraphSyncEntry> kept;
    for (const auto& row : *rows) {
        // The other two rows go back with the hashes they already had, so the sync takes away the
        // third row and leaves their text unchanged.
        if (row.paragraph_id != m_paragraphs[2]) kept.push_back({row.paragraph_id, row.text_hash});
    }
    ASSERT_TRUE(audio::sync_paragraph_audio(m_id, "doc.md", kept, system_clock()));
    release.set_value();

    const Json done = wait_for_narration(m_id, "doc.md");
    // "Three." was queued at the start but is never spoken, because its row is gone when its turn
    // comes. The skip is not a failure either, so no job_error follows.
    EXPECT_EQ(spoken, (std::vector<std::string>{"One.", "Two."}));
    EXPECT_FALSE(done.contains("job_error"));
    // The paragraph is still in the document, so the run's reconciliation gives it a row again.
    ASSERT_EQ(done["paragraphs"].size(), 3u);
    EXPECT_EQ(done["paragraphs"][2]["paragraph_id"], m_paragraphs[2]);
    EXPECT_EQ(done["paragraphs"][2]["status"], "pending");
    // The sync above went straight to the database, so the one notification is the run's own.
    EXPECT_EQ(m_host->changes(), std::vector<std::string>{m_id + ":narration"});
}

TEST_F(NarrationRoutesTest, DeletingCountsTheRowsThatHadAudio) {
    started_and_finished();
    m_host->clear();
    // One paragraph named twice is counted and reset once.
    EXPECT_EQ(remove({{"paragraph_ids", {m_paragraphs[0], m_paragraphs[0]}}}).body,
              R"({"deleted":1})");
    EXPECT_EQ(remove({{"paragraph_ids", Json::array()}}).body, R"({"deleted":0})");
    EXPECT_EQ(remove().body, R"({"deleted":2})");
    auto rows = audio::query_paragraph_audio(m_id, "doc.md");
    ASSERT_TRUE(rows);
    // Deleting the whole file's narration removes the rows themselves, where deleting by paragraph
    // only resets them.
    EXPECT_TRUE(rows->empty());
    // Each of the three deletions notifies, including the one with the empty list that deleted
    // nothing.
    EXPECT_EQ(m_host->changes(), std::vector<std::string>(3, m_id + ":narration"));
    EXPECT_TRUE(fs::is_empty(paths::project_audio_dir(m_id)));
}

TEST_F(NarrationRoutesTest, AWholeFileDeletionThatLeftItsRowsIsReportedAsFailed) {
    started_and_finished();
    m_host->clear();
    auto db = audio::open_audio_db(m_id);
    ASSERT_TRUE(db);
    // The trigger is stored in the database file, so it also stops deletions made through other
    // connections, and the route's own attempt to remove the rows fails.
    ASSERT_TRUE(
        db->exec("CREATE TRIGGER keep_rows BEFORE DELETE ON paragraph_audio "
                 "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    const auto reply = remove();
    EXPECT_EQ(reply.status, 500) << reply.body;
    EXPECT_EQ(Json::parse(reply.body)["error"], "studio_error");
    // A deletion that failed must not announce a change.
    EXPECT_TRUE(m_host->changes().empty());
    // The file's entry is not left running.
    EXPECT_EQ(Json::parse(status().body)["running"], false);
}

TEST_F(NarrationRoutesTest, TheSpeakerUpsertCreatesAndMergesAnExistingSpeaker) {
    // Spaces around the name and the voice are trimmed, and 2.0 is the highest speed accepted.
    const auto created = speaker({{"name", " Elara "}, {"voice", " af_bella "}, {"speed", 2.0}});
    ASSERT_EQ(created.status, 200) << created.body;
    const Json saved = Json::parse(created.body);
    EXPECT_EQ(saved["name"], "Elara");
    EXPECT_EQ(saved["voice"], "af_bella");
    EXPECT_EQ(saved["speed"], 2.0);

    // Only the name is sent along with the id. The voice and the speed come back as they were, so
    // a missing field keeps its stored value.
    const auto renamed = speaker({{"speaker_id", saved["speaker_id"]}, {"name", "Elara Vance"}});
    EXPECT_EQ(Json::parse(renamed.body), Json({{"speaker_id", saved["speaker_id"]},
                                               {"name", "Elara Vance"},
                                               {"voice", "af_bella"},
                                               {"speed", 2.0}}));
    // The speed 0.5 is the lowest accepted, and a speaker made without a voice is valid.
    EXPECT_EQ(Json::parse(speaker({{"name", "Bare"}, {"speed", 0.5}}).body).contains("voice"),
              false);
    EXPECT_EQ(m_host->changes(), std::vector<std::string>(3, m_id + ":narration"));
}

}  // namespace
}  // namespace tolvane::mcp_socket
