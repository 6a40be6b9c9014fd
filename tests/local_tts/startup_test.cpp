// The start-up task: the presence check of the 29 files, the events in the
// order of the status changes, the load on the blocking pool and each way it
// can end, and a download that takes over while the files are looked for.

#include "local_tts/startup.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "infra/task.hpp"
#include "local_tts/model_files.hpp"
#include "support/temp_dir.hpp"
#include "zarozav_fixture.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;
using testing::LoaderProbe;
using testing::ZarozavFiles;
using testing::ZarozavWorld;
using Outcome = LoaderProbe::Outcome;
using Skip = std::set<std::string, std::less<>>;
using Texts = std::vector<std::string>;

constexpr const char* CHECKING = R"({"status":"checking"})";
constexpr const char* IDLE = R"({"status":"idle"})";
constexpr const char* LOADING = R"({"status":"loading"})";
constexpr const char* READY = R"({"status":"ready"})";

class Startup : public ::testing::Test {
protected:
    tolvane::testing::TempDir m_app;
    ZarozavFiles m_files;
    ZarozavWorld m_world{m_app.path()};
};

TEST_F(Startup, AnyOfTheFilesMissingWaitsForTheDownload) {
    const std::optional<Skip> cases[] = {std::nullopt, Skip{"zarozav-v1.0-q8.onnx"},
                                         Skip{"af_alloy"}, Skip{"bm_lewis"}};
    for (const auto& skip : cases) {
        fs::remove_all(m_app.path() / "ckpt");
        if (skip) m_files.install(m_app.path(), *skip);
        m_world.m_events.clear();
        std::ostringstream().swap(m_world.m_out);
        local_tts_init(m_world.m_state, m_world.m_host);
        EXPECT_EQ(m_world.m_events.texts(), (Texts{CHECKING, IDLE}));
        EXPECT_EQ(m_world.out(), "[local_tts] models not cached, waiting for user download\n");
        EXPECT_FALSE(m_world.engine_installed());
    }
    EXPECT_EQ(m_world.m_loader.calls, 0);
}

// Sizes and contents play no part in the check: empty files pass it.
TEST_F(Startup, AllFilesPresentLoadsTheEngineBeforeReady) {
    m_files.install(m_app.path());
    fs::resize_file(voice_file(zarozav_model_dir(m_app.path()), "af_alloy"), 0);
    local_tts_init(m_world.m_state, m_world.m_host);
    EXPECT_EQ(m_world.m_events.texts(), (Texts{CHECKING, LOADING, READY}));
    EXPECT_TRUE(m_world.engine_installed());
    EXPECT_EQ(m_world.m_loader.calls, 1);
    EXPECT_EQ(m_world.m_loader.resources_seen, m_world.m_resources.path());
    EXPECT_EQ(m_world.m_loader.model_dir_seen, zarozav_model_dir(m_app.path()));
    EXPECT_EQ(m_world.out(), "[local_tts] loading engine...\n[local_tts] Zarozav TTS ready\n");
}

TEST_F(Startup, AFailedLoadEndsInTheErrorStatusWithItsMessage) {
    struct Case {
        Outcome outcome;
        bool resources;
        std::string message;  // empty: the resources lookup's
        std::string_view printed_prefix;
    };
    const Case cases[] = {
        {Outcome::Fail, true, std::string(testing::LOAD_ERROR), "engine load failed: "},
        {Outcome::Throw, true,
         "engine load task panicked: task failed with an exception: onnx session exploded", ""},
        {Outcome::Engine, false, "", ""},
    };
    m_files.install(m_app.path());
    for (const Case& c : cases) {
        ZarozavWorld world(m_app.path());
        world.m_loader.outcome = c.outcome;
        if (!c.resources) world.remove_resources();
        const std::string message =
            c.message.empty()
                ? "TTS resources not found in resource_dir or " + world.m_dev.path().string()
                : c.message;
        local_tts_init(world.m_state, world.m_host);
        const std::string error = R"({"status":"error","message":")" + message + R"("})";
        EXPECT_EQ(world.m_events.texts(), (Texts{CHECKING, LOADING, error}));
        EXPECT_EQ(world.stored(), error);
        EXPECT_EQ(world.out(), "[local_tts] loading engine...\n[local_tts] " +
                                   std::string(c.printed_prefix) + message + "\n");
        EXPECT_FALSE(world.engine_installed());
        EXPECT_EQ(world.m_loader.calls, c.resources ? 1 : 0);
    }
}

// Runs a step before the first job it is given, then hands every job on.
class SteppingExecutor final : public Executor {
public:
    SteppingExecutor(Executor& next, std::function<void()> step)
        : m_next(next), m_step(std::move(step)) {}
    void post(std::function<void()> work) override {
        if (auto step = std::exchange(m_step, nullptr)) step();
        m_next.post(std::move(work));
    }

private:
    Executor& m_next;
    std::function<void()> m_step;
};

// A download (or a deletion) that changes the status while the files are
// looked for owns it from then on: the task leaves it and loads nothing.
TEST_F(Startup, AStatusTakenOverDuringTheCheckIsLeftAlone) {
    for (const bool present : {false, true}) {
        ZarozavWorld world(m_app.path());
        if (present) m_files.install(m_app.path());
        SteppingExecutor stepping(world.m_runtime.blocking_executor(), [&world] {
            world.m_state.status->set(status::Downloading{0}, Announce::No);
        });
        world.m_host.blocking = &stepping;
        local_tts_init(world.m_state, world.m_host);
        EXPECT_EQ(world.m_events.texts(), (Texts{CHECKING}));
        EXPECT_EQ(world.stored(), R"({"status":"downloading","pct":0})");
        EXPECT_EQ(world.m_loader.calls, 0);
        EXPECT_EQ(world.out(), "");
    }
}

}  // namespace
}  // namespace tolvane::local_tts
