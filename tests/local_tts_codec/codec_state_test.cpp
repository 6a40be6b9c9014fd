// The codec engine's start-up check, the memory manager's unload and the
// deletion of the model files.

#include "local_tts_codec/codec_state.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "codec_fixture.hpp"
#include "local_tts_codec/model_deletion.hpp"
#include "local_tts_codec/speech_generation.hpp"
#include "local_tts_codec/startup.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts_codec {
namespace {

namespace fs = std::filesystem;
using testing::CodecFixture;
using ::testing::ElementsAre;
using tolvane::testing::write_file;

// Events are compared as whole texts, so key order and spacing are part of what these check.
constexpr const char* IDLE = R"({"status":"idle"})";
constexpr const char* CHECKING = R"({"status":"checking"})";

TEST(CodecStartup, ChecksThenIdleWhetherOrNotTheModelsAreThere) {
    // Each pass gets a new fixture, so neither files nor journal entries carry over.
    for (const bool stored : {false, true}) {
        CodecFixture fixture;
        if (stored) fixture.store_models();
        // get() waits for the check to finish; reading the journal before that could miss the idle
        // event.
        ASSERT_TRUE(init(fixture.state, fixture.services).get().has_value());
        EXPECT_THAT(fixture.journal.events(), ElementsAre(CHECKING, IDLE));
        EXPECT_THAT(
            fixture.journal.lines(),
            ElementsAre("[codec_tts] init started",
                        stored ? "[codec_tts] models ready"
                               : "[codec_tts] models not cached, waiting for user download"));
        // Finding the models must not load them: the engine stays unloaded after start-up.
        EXPECT_EQ(fixture.engine.loads, 0);
    }
}

TEST(CodecStatusJson, GeneratingSitsBetweenReadyAndError) {
    CodecFixture fixture;
    // The statuses are set directly, without a job behind them, and each announced one reaches the
    // journal through the fixture's callback.
    fixture.state.status->set(Generating{}, Announce::Yes);
    fixture.state.status->set(status::Downloading{42}, Announce::Yes);
    fixture.state.status->set(status::Error{"no"}, Announce::Yes);
    EXPECT_THAT(fixture.journal.events(),
                ElementsAre(R"({"status":"generating"})", R"({"status":"downloading","pct":42})",
                            R"({"status":"error","message":"no"})"));
}

// A download excludes every other job on the model folder; deletions only
// exclude downloads.
TEST(ModelFilesGate, KeepsDownloadsAndDeletionsApart) {
    using Job = ModelFilesGate::Job;
    ModelFilesGate gate;
    // The second argument is a further condition for starting; here it always agrees, so the
    // gate's own rules decide.
    auto start = [&gate](Job job) { return gate.try_start(job, [] { return true; }); };

    ASSERT_TRUE(start(Job::Delete));
    EXPECT_FALSE(start(Job::Download));
    // Deletions are counted, not just flagged: two are now running, so after the first finish a
    // download is still refused and only the second finish lets one in.
    ASSERT_TRUE(start(Job::Delete));
    gate.finish(Job::Delete);
    EXPECT_FALSE(start(Job::Download));
    gate.finish(Job::Delete);

    ASSERT_TRUE(start(Job::Download));
    EXPECT_FALSE(start(Job::Download));
    EXPECT_FALSE(start(Job::Delete));
    gate.finish(Job::Download);
    // A refusing condition must leave no trace: the deletion started next would fail if the
    // download had been registered anyway.
    EXPECT_FALSE(gate.try_start(Job::Download, [] { return false; }));
    EXPECT_TRUE(start(Job::Delete));
}

// The unload waits for the generation holding the slot, then frees the
// engine and stores idle; the interface hears nothing of it.
TEST(CodecUnload, WaitsForTheSlotThenDropsTheEngineSilently) {
    CodecFixture fixture;
    fixture.store_models();
    write_file(fixture.voice("a.wav"), "RIFF");
    // A complete generation is the way to get an engine into the slot here; the stored models and
    // the reference file are what it needs.
    ASSERT_TRUE(generate_speech(fixture.state, fixture.services, system_clock(),
                                {.text = "hi",
                                 .ref_audio_path = fixture.voice("a.wav").string(),
                                 .output_path = fixture.project_audio("o.wav").string()})
                    .has_value());
    // Drops the events of the generation, so the final check for silence sees the unload alone.
    fixture.journal.clear();

    // Holding the mutex takes the part of a generation that is still using the engine.
    std::unique_lock held(fixture.state.engine->mutex);
    auto unloading = std::async(std::launch::async, [&] {
        codec_unload_action(*fixture.state.engine, *fixture.state.status);
    });
    // A timeout means the unload is still blocked. The explicit async launch matters, as a
    // deferred future would never start and would report deferred instead.
    EXPECT_EQ(unloading.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    EXPECT_EQ(fixture.engine.freed, 0);
    // This must come before get(), which would otherwise wait forever for a thread that needs this
    // mutex.
    held.unlock();
    unloading.get();

    EXPECT_EQ(fixture.engine.freed, 1);
    EXPECT_EQ(fixture.state.engine->engine, nullptr);
    EXPECT_TRUE(std::holds_alternative<status::Idle>(fixture.state.status->get()));
    EXPECT_TRUE(fixture.journal.events().empty());
}

TEST(CodecDelete, RemovesOnlyTheOnnxFolderAndDropsTheEngine) {
    // The second pass deletes with nothing stored, which must succeed and still drop the engine
    // and announce idle.
    for (const bool stored : {true, false}) {
        CodecFixture fixture;
        tolvane::testing::CapturedLog log("off,tts=info");
        if (stored) fixture.store_models();
        // Calls the loader directly and moves the result into the slot, which becomes the sole
        // owner, so emptying it raises freed to 1.
        fixture.state.engine->engine = *fixture.services.engine.load(fixture.model_dir());
        // Set without an announcement, so that idle is the one event in the journal.
        fixture.state.status->set(status::Ready{}, Announce::No);

        ASSERT_TRUE(delete_codec_models(fixture.state, fixture.services).has_value());

        EXPECT_FALSE(fs::exists(fixture.model_dir()));
        // The parent folder exists only when models were stored: the deletion has to leave it in
        // place, and must not create it when it was never there.
        EXPECT_EQ(fs::exists(fixture.model_dir().parent_path()), stored);
        EXPECT_EQ(fixture.engine.freed, 1);
        EXPECT_THAT(fixture.journal.events(), ElementsAre(IDLE));
        EXPECT_NE(log.text().find("Deviz Ezuro models deleted"), std::string::npos) << log.text();
    }
}

}  // namespace
}  // namespace tolvane::local_tts_codec
