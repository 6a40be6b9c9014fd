// The codec prewarm: only with the CUDA opt-in and the model files, once,
// never waiting for a busy engine, the heavy slot held for the load, and
// nothing but log lines to show for it.

#include "local_tts_codec/prewarm.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "codec_fixture.hpp"
#include "support/captured_log.hpp"

namespace tolvane::local_tts_codec {
namespace {

using testing::CodecFixture;

constexpr const char* WARMING =
    "codec prewarm: warming CUDA codec engine (TOLVANE_TTS_CUDA opt-in)";
constexpr const char* WARM =
    "codec prewarm: engine warm — first generation will skip the cold load";

class Prewarm : public ::testing::Test {
protected:
    // Every test in this fixture starts with the opt-in and the model files in place, so a test
    // about a missing condition has to take it away itself.
    void SetUp() override {
        m_fixture.cuda_planned = true;
        m_fixture.store_models();
    }
    // Counts occurrences rather than testing for presence, so that a second prewarm that logs
    // again is noticed. The search resumes one character after each match.
    std::size_t count(std::string_view text) const {
        const std::string all = m_log.text();
        std::size_t n = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }

    CodecFixture m_fixture;
    tolvane::testing::CapturedLog m_log{"off,tts=info"};
};

TEST_F(Prewarm, LoadsOnceAndLeavesTheStatusAlone) {
    std::optional<memory::ServiceId> active;
    // The hook runs inside the load and notes who holds the heavy slot at that moment. The
    // optional stays empty if the hook never runs, so the comparison below also proves that it
    // did.
    m_fixture.engine.inside = [&] { active = m_fixture.manager->snapshot().active_heavy_service; };
    // The first call loads and keeps the engine in the shared state; the second has to find it
    // there and neither load nor log again.
    codec_prewarm(m_fixture.state, m_fixture.services);
    codec_prewarm(m_fixture.state, m_fixture.services);

    EXPECT_EQ(m_fixture.engine.loads, 1);
    EXPECT_NE(m_fixture.state.engine->engine, nullptr);
    EXPECT_EQ(active, memory::ServiceId::TtsCodec);
    EXPECT_EQ(count(WARMING), 1u) << m_log.text();
    EXPECT_EQ(count(WARM), 1u) << m_log.text();
    // A prewarm must stay invisible to the application: it sends no event and leaves the status at
    // Idle, even after a successful load.
    EXPECT_TRUE(m_fixture.journal.events().empty());
    EXPECT_TRUE(std::holds_alternative<status::Idle>(m_fixture.state.status->get()));
    // The slot is given back once the load is done.
    EXPECT_TRUE(m_fixture.manager->acquire_heavy(memory::ServiceId::Llm).has_value());
}

// Takes away one condition at a time and restores it before the next call, so each early return is
// reached for its own reason. None of them may load or log.
TEST_F(Prewarm, EndsQuietlyWithoutOptInModelsOrAFreeSlot) {
    m_fixture.cuda_planned = false;
    codec_prewarm(m_fixture.state, m_fixture.services);
    m_fixture.cuda_planned = true;

    std::filesystem::remove(m_fixture.model_dir() / "tokenizer.json");
    codec_prewarm(m_fixture.state, m_fixture.services);
    m_fixture.store_models();

    // A generation holds the engine slot: the prewarm does not wait for it.
    {
        // The lock is held by the thread that calls the prewarm, so a prewarm that waited for it
        // would never return. It has to try the lock and give up.
        const std::lock_guard busy(m_fixture.state.engine->mutex);
        codec_prewarm(m_fixture.state, m_fixture.services);
    }
    EXPECT_EQ(m_fixture.engine.loads, 0);
    EXPECT_EQ(m_log.text(), "");
}

// Covers both ways a load can fail, a returned error and a thrown exception. Either way the
// exception must not reach the caller, the engine slot stays empty so that a later generation can
// try again, and no event is sent.
TEST_F(Prewarm, FailuresAreWarningsOnly) {
    const struct {
        std::function<void(CodecFixture&)> arrange;
        std::string line;
    } cases[] = {
        {[](CodecFixture& f) { f.engine.load_error = "no cuda session"; },
         "codec prewarm: load failed (a real generate will retry and surface it) "
         "error=load: no cuda session"},
        {[](CodecFixture& f) { f.engine.inside = [] { throw std::runtime_error("bad graph"); }; },
         "codec prewarm: blocking task panicked error=task failed with an exception: bad graph"},
    };
    for (const auto& c : cases) {
        // A fresh fixture and log for each case keep the error or hook of one from leaking into
        // the next.
        CodecFixture fixture;
        fixture.cuda_planned = true;
        fixture.store_models();
        tolvane::testing::CapturedLog log("off,tts=info");
        c.arrange(fixture);
        codec_prewarm(fixture.state, fixture.services);
        EXPECT_NE(log.text().find(c.line), std::string::npos) << log.text();
        EXPECT_EQ(fixture.state.engine->engine, nullptr);
        EXPECT_TRUE(fixture.journal.events().empty());
    }
}

// A prewarm that waits behind a generation for the heavy slot finds the
// engine that generation loaded and does not load it again.
TEST_F(Prewarm, BehindAGenerationFindsItsEngine) {
    // The test plays the generation: it takes the heavy slot first, so the prewarm started below
    // has to queue for it.
    auto held = m_fixture.manager->acquire_heavy(memory::ServiceId::TtsCodec);
    ASSERT_TRUE(held.has_value());
    auto prewarm = std::async(std::launch::async,
                              [this] { codec_prewarm(m_fixture.state, m_fixture.services); });
    EXPECT_EQ(prewarm.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    {
        // This lock can be taken only because the prewarm does not hold the engine mutex while it
        // waits for the heavy slot. If it did, the test would block here and never release the
        // slot.
        const std::lock_guard lock(m_fixture.state.engine->mutex);
        m_fixture.state.engine->engine = *m_fixture.services.engine.load(m_fixture.model_dir());
    }
    { auto released = std::move(*held); }
    // The block above moves the held slot into a local that ends at once, which gives the slot
    // back. Without that the prewarm would stay queued and this get would not return.
    prewarm.get();

    // The one load is the test's own call above. The prewarm therefore has to look for an engine
    // again after it gets the slot, and before it logs that it is warming.
    EXPECT_EQ(m_fixture.engine.loads, 1);
    EXPECT_EQ(count(WARMING), 0u) << m_log.text();
}

TEST(PrewarmHeavySlot, RefusalIsLogged) {
    // This fixture is a machine of the Constrained tier, where the manager refuses the codec
    // outright instead of making it wait. The prewarm logs the refusal and stops before any load.
    CodecFixture fixture({}, 4);
    fixture.cuda_planned = true;
    fixture.store_models();
    tolvane::testing::CapturedLog log("off,tts=info");
    codec_prewarm(fixture.state, fixture.services);
    EXPECT_NE(log.text().find("codec prewarm: acquire_heavy failed error=tts_codec is not "
                              "available on Constrained tier machines"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(fixture.engine.loads, 0);
}

}  // namespace
}  // namespace tolvane::local_tts_codec
