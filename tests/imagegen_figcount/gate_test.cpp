// The gate over real tiny detectors and real image files, the wait on the
// injected clock, the advisory count and the exhausted-gate notice.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <latch>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagegen_figcount/advisory.hpp"
#include "imagegen_figcount/gate.hpp"
#include "imagegen_figcount/gate_notice.hpp"
#include "infra/json/codec.hpp"
#include "infra/runtime.hpp"
#include "support/temp_dir.hpp"
#include "tiny_detector.hpp"

namespace tolvane::imagegen::figcount {
namespace {

using testing::TempDir;
using tolvane::figcount::Figure;

// A centred person, 80 of the image's 100 rows high, seen by one detector or nobody.
const std::string ONE_PERSON = R"({"boxes":[[40,10,60,90]],"scores":[0.9],"labels":[1]})";
// The three arrays run in parallel with one entry per detection, so seeing nobody means three
// empty arrays.
const std::string NOBODY = R"({"boxes":[],"scores":[],"labels":[]})";

class Gate : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the runtime library is chosen before a gate
    // loads a model.
    static void SetUpTestSuite() { testing::use_test_onnx_runtime(); }

    // At 100 rows, a box from row 10 to row 90 is 80 rows high, which gives the height of 80
    // percent that the expected outcomes list.
    void SetUp() override { testing::write_image(m_image, {"-size", "100x100", "xc:#808080"}); }

    // Counts the fixture's image with the fixture's model folder under the real clock. The folder
    // stays empty until a test writes a TinyEnsemble into it.
    GateOutcome count(FigureGate& gate, GatePlan plan) {
        return count_with_timeout(gate, m_context, m_models.path(), m_image, std::move(plan));
    }

    TempDir m_models;
    TempDir m_work;
    std::filesystem::path m_image = m_work / "render.png";
    Runtime m_runtime{RuntimeOptions{.async_threads = 2, .blocking_threads = 4}};
    // Time here moves when a test advances it. m_context does not use this clock; CountWait builds
    // a context that does.
    VirtualClock m_clock;
    // Takes its executor from m_runtime, so it has to be declared after it.
    CountContext m_context{m_runtime.blocking_executor(), system_waitable_clock()};
};

// Neither path exists, so loading a model or opening the image would give an error instead.
// std::get throws if the outcome is not a GateSkip.
TEST_F(Gate, ASkipPlanReturnsAtOnceWithoutModels) {
    FigureGate gate;
    const auto outcome = count_with_timeout(gate, m_context, "/nonexistent/models",
                                            "/nonexistent.png", PlanSkip{"framing_not_wide"});
    EXPECT_EQ(std::get<GateSkip>(outcome).reason, "framing_not_wide");
}

TEST_F(Gate, MissingModelsFailOpenAndArrivingModelsLoadWithoutARestart) {
    // The gate views this table, so pinning the files written later takes effect.
    std::array<tolvane::figcount::Model, 2> table = tolvane::figcount::MODELS;
    FigureGate gate(table);
    const auto before = count(gate, PlanExpect{1});
    // The first count fails because the folder is still empty. The same gate object is used again
    // below, so it must not hold on to this failure.
    EXPECT_EQ(std::get<GateError>(before).message.substr(0, 16), "no ONNX model at");

    const testing::TinyEnsemble models(m_models.path(), ONE_PERSON, ONE_PERSON);
    // Assigns into the array the gate already views instead of making a new one. The array is
    // declared before the gate and so outlives it.
    table = {models.table()[0], models.table()[1]};
    const auto after = count(gate, PlanExpect{1});
    ASSERT_TRUE(std::holds_alternative<GatePass>(after)) << after.index();
    // The values are the expected count, the counted figures, the confidence and the heights in
    // percent.
    EXPECT_EQ(std::get<GatePass>(after), (GatePass{{1, 1, 0.85, {80}}}));
}

// One row gives the answers of the two detectors, the count the plan expects and the whole outcome
// that must come back.
struct PlanCase {
    const char* name;
    std::string first;
    std::string second;
    std::uint64_t expected;
    GateOutcome outcome;

    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of a
    // dump of the object.
    friend void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.name; }
};

class GatePlans : public Gate, public ::testing::WithParamInterface<PlanCase> {};

// Pass or mismatch depends on whether the two counts are equal. With one person seen by one
// detector, the confidence drops from 0.85 to 0.5 and an expected count of 1 still passes; with 2
// expected, 0.85 does not save it.
TEST_P(GatePlans, CompareTheCountWithTheExpectation) {
    const testing::TinyEnsemble models(m_models.path(), GetParam().first, GetParam().second);
    FigureGate gate(models.table());
    EXPECT_EQ(count(gate, PlanExpect{GetParam().expected}), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GatePlans,
    ::testing::Values(PlanCase{"nobody_expected_nobody_seen", NOBODY, NOBODY, 0,
                               GatePass{{0, 0, 0.2, {}}}},
                      // Only one detector sees the person: the low confidence does not matter.
                      PlanCase{"a_match_passes_whatever_the_confidence", ONE_PERSON, NOBODY, 1,
                               GatePass{{1, 1, 0.5, {80}}}},
                      PlanCase{"a_different_count_mismatches", ONE_PERSON, ONE_PERSON, 2,
                               GateMismatch{{2, 1, 0.85, {80}}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Gate, AnUndecodableImageIsAnErrorNamingThePath) {
    const testing::TinyEnsemble models(m_models.path(), ONE_PERSON, ONE_PERSON);
    FigureGate gate(models.table());
    // Empties the image that SetUp wrote: the path still exists, so the failure comes from
    // decoding and not from a missing file.
    testing::write_file(m_image, "");
    const auto outcome = count(gate, PlanExpect{1});
    const std::string prefix = "cannot decode image `" + m_image.string() + "`: ";
    EXPECT_EQ(std::get<GateError>(outcome).message.substr(0, prefix.size()), prefix);
}

// Six counts start on one new gate, so its first load is raced. The runtime has four blocking
// threads, fewer than the counts. Each count must still give the full, correct outcome.
TEST_F(Gate, ConcurrentCountsShareOneEnsemble) {
    const testing::TinyEnsemble models(m_models.path(), ONE_PERSON, ONE_PERSON);
    FigureGate gate(models.table());
    std::vector<std::future<GateOutcome>> counts;
    for (int i = 0; i < 6; ++i) {
        // The lambda refers to the local gate. The vector is declared after the gate and is
        // destroyed first, and a future from std::async waits for its thread, so the gate stays
        // alive long enough.
        counts.push_back(
            std::async(std::launch::async, [&] { return count(gate, PlanExpect{1}); }));
    }
    for (auto& outcome : counts)
        EXPECT_EQ(outcome.get(), GateOutcome(GatePass{{1, 1, 0.85, {80}}}));
}

class CountWait : public Gate {
protected:
    // Same executor as m_context but on the virtual clock, so a 30-second limit can be tested
    // without waiting for it.
    CountContext virtual_context() { return {m_runtime.blocking_executor(), m_clock}; }
};

TEST_F(CountWait, ACountPastTheLimitIsAnErrorAndKeepsRunning) {
    // The abandoned count runs on after the test has its answer, so what it
    // touches is shared with it rather than living on the test's stack.
    struct Count {
        // Holds the count inside the executor until the test lets it go.
        std::latch release{1};
        std::atomic<bool> finished = false;
    };
    const auto running = std::make_shared<Count>();
    // await_count blocks until it has an outcome, so it runs on its own thread while the test
    // moves the clock.
    auto outcome = std::async(std::launch::async, [&] {
        return await_count(
            virtual_context(),
            [running]() -> TextResult<CountedFrame> {
                running->release.wait();
                running->finished = true;
                return CountedFrame{};
            },
            1);
    });
    // The clock may move only after the wait has registered on it. Advanced too early, the 29
    // seconds would pass before the limit began to run, and the later second would not reach it.
    m_clock.wait_for_waiters(1);
    m_clock.advance(std::chrono::seconds(29));
    // At 29 of 30 seconds there must be no answer yet. These 50 ms are real time, giving a limit
    // that fires too early the chance to show itself.
    EXPECT_EQ(outcome.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // The thirtieth second reaches the limit and releases the wait.
    m_clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(outcome.get(), GateOutcome(GateError{"count did not finish within 30s"}));
    // The count is still held by the latch, so the answer came without waiting for it.
    EXPECT_FALSE(running->finished);
    // Lets the abandoned count finish, so it does not keep a blocking thread occupied when the
    // fixture's runtime is torn down.
    running->release.count_down();
}

// The exception is thrown inside the task and must come back as a GateError carrying its text, not
// escape from await_count.
TEST_F(CountWait, ACountThatThrowsIsAnErrorNamingTheTaskFailure) {
    const auto outcome = await_count(
        virtual_context(), []() -> TextResult<CountedFrame> { throw std::runtime_error("boom"); },
        1);
    EXPECT_EQ(std::get<GateError>(outcome).message.substr(0, 28), "count task did not complete:");
    EXPECT_NE(std::get<GateError>(outcome).message.find("boom"), std::string::npos);
}

// A box height in pixels, the height of the image, and the list of percentages expected for that
// one figure.
struct HeightCase {
    double h;
    std::uint32_t image_height;
    std::vector<std::uint32_t> heights;
};

class Heights : public ::testing::TestWithParam<HeightCase> {};

TEST_P(Heights, AreWholePercentsOfTheImageHeight) {
    const std::vector<Figure> figures{{0, 0, 10, GetParam().h, 0.9, {}}};
    EXPECT_EQ(height_percents(figures, GetParam().image_height), GetParam().heights);
}

// 123.4 of 1024 is 12.05 percent and gives 12, while 128 of 1024 is exactly 12.5 and rounds up to
// 13. An image height of 0 gives an empty list, since there is nothing to divide by. Negative
// heights and NaN become 0, and a value too large for 32 bits stops at 4294967295.
INSTANTIATE_TEST_SUITE_P(Cases, Heights,
                         ::testing::Values(HeightCase{123.4, 1024, {12}},
                                           HeightCase{51.2, 1024, {5}}, HeightCase{128, 1024, {13}},
                                           HeightCase{10, 0, {}}, HeightCase{-5, 100, {0}},
                                           HeightCase{1e12, 1, {4294967295U}},
                                           HeightCase{std::nan(""), 100, {0}}));

class Advisory : public Gate {
protected:
    // Pairs the plan with the fixture's own model folder and image, so a test can spoil either one
    // before it spawns the count.
    AdvisoryRequest request(GatePlan plan) {
        return {"p", "g", "s", "pov", m_models.path(), m_image, std::move(plan), 10, 30};
    }
};

TEST_F(Advisory, CountsInTheBackgroundAndHandsTheOutcomeToTheLog) {
    const testing::TinyEnsemble models(m_models.path(), ONE_PERSON, ONE_PERSON);
    FigureGate gate(models.table());
    // The count runs in the background, so the promise is how its outcome reaches the test thread.
    std::promise<GateOutcome> logged;
    spawn_advisory_count(request(PlanExpect{0}), gate, m_runtime.waiting_executor(), m_context,
                         [&](const AdvisoryRequest& r, const GateOutcome& outcome) {
                             EXPECT_EQ(r.generation_id, "g");
                             logged.set_value(outcome);
                         });
    // Waiting here also keeps the gate and the promise, which the background work refers to, in
    // place until the log callback has its outcome. The plan expected 0 and the detectors saw 1,
    // hence the mismatch.
    EXPECT_EQ(logged.get_future().get(), GateOutcome(GateMismatch{{0, 1, 0.85, {80}}}));
}

TEST_F(Advisory, ADeletedImageLogsTheDecodeError) {
    const testing::TinyEnsemble models(m_models.path(), ONE_PERSON, ONE_PERSON);
    FigureGate gate(models.table());
    // The request still names the path, so the file is missed when the background count opens it.
    std::filesystem::remove(m_image);
    std::promise<GateOutcome> logged;
    spawn_advisory_count(
        request(PlanExpect{1}), gate, m_runtime.waiting_executor(), m_context,
        [&](const AdvisoryRequest&, const GateOutcome& o) { logged.set_value(o); });
    const auto outcome = logged.get_future().get();
    EXPECT_EQ(std::get<GateError>(outcome).message,
              "cannot decode image `" + m_image.string() + "`: No such file or directory");
}

TEST_F(Advisory, ASkipPlanStartsNothing) {
    FigureGate gate;
    std::atomic<int> logged = 0;
    spawn_advisory_count(request(PlanSkip{"framing_not_staged_close"}), gate,
                         m_runtime.waiting_executor(), m_context,
                         [&](const AdvisoryRequest&, const GateOutcome&) { ++logged; });
    // Shutting the runtime down before the check gives background work that was started by mistake
    // up to 5 seconds to reach the log. Checked straight away, the counter could still be 0 by
    // luck.
    m_runtime.shutdown(std::chrono::seconds(5));
    EXPECT_EQ(logged, 0);
}

// A shot render fills shotId and leaves assetVersionId null, and a reference render does the
// reverse. The attempt total in the message is the length of the counts list, so three counts read
// "all 3 attempts".
TEST(GateNotice, NamesEveryAttemptAndNullsTheOtherRow) {
    const std::vector<std::uint64_t> counts{3, 4, 3};
    // Compared as text, so the null field has to be written out and not dropped.
    EXPECT_EQ(json::to_text(gate_notice("g1", ShotRender{"s1"}, 2, counts)),
              R"({"generationId":"g1","shotId":"s1","assetVersionId":null,"expected":2,)"
              R"("attemptCounts":[3,4,3],"message":"Figure count checks failed on all 3 attempts )"
              "(expected 2, saw 3, 4, 3) \u2014 the kept image may show the wrong number of "
              R"(characters."})");
    // One attempt with an expected count of 0 uses the same sentence, with no special form for the
    // singular.
    const auto plate = gate_notice("g2", ReferenceRender{"v1"}, 0, std::vector<std::uint64_t>{1});
    EXPECT_EQ(plate.shot_id, std::nullopt);
    EXPECT_EQ(plate.asset_version_id, "v1");
    EXPECT_EQ(plate.message,
              "Figure count checks failed on all 1 attempts (expected 0, saw 1) "
              "\u2014 the kept image may show the wrong number of characters.");
}

}  // namespace
}  // namespace tolvane::imagegen::figcount
