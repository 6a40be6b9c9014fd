// The re-roll loop driven by a scripted render and a scripted count, read
// back from the prompt log, the stored file, the seed writes and the notice;
// then the application's own count and the advisory record.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <future>
#include <latch>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gate_records.hpp"
#include "imagegen/gate_and_reroll.hpp"
#include "imagegen/generation_services.hpp"
#include "imagegen_figcount/model_files.hpp"
#include "infra/json/codec.hpp"
#include "infra/runtime.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen {
namespace {

using figcount::CountedFrame;
using figcount::GateOutcome;
using figcount::PlanExpect;
using figcount::PlanSkip;
using testing::TempDir;

// The seed the caller hands to the loop. The first attempt must use exactly this one; later seeds
// are the loop's own choice and are read back, not predicted.
constexpr std::uint64_t FIRST_SEED = 7;

// `count` figures, each 41 of the image's 100 rows high.
CountedFrame frame_of(std::uint64_t count) {
    CountedFrame frame;
    // With 100 rows a figure's height in rows equals its percentage of the image, which is why 41
    // appears unchanged in the logged heights.
    frame.image_height = 100;
    frame.result.count = count;
    frame.result.confidence = 0.5;
    // One figure for each counted person keeps the list as long as the count: a count of 3 logs
    // heights=41,41,41.
    frame.result.figures.assign(count, tolvane::figcount::Figure{.h = 41});
    return frame;
}

// Joins a render and a count that follow a script to the real loop. The render notes every seed it
// is given, the count recognises a picture by the bytes in the stored file, and the tests compare
// these traces with the log lines and notices.
class Loop : public ::testing::Test {
protected:
    GateRun shot_run(figcount::GatePlan plan) {
        // The band is given as 39.5 to 64.5 and logged as 40-65, so both halves round up.
        // store_seed stands for the write to the row and records into the fixture, so the run must
        // not outlive it.
        return GateRun{.project_id = "p1",
                       .generation_id = "g1",
                       .target = figcount::ShotRender{"s1"},
                       .height_band = std::pair{39.5F, 64.5F},
                       .stored_file = m_stored,
                       .store_seed = [this](std::uint64_t seed) { m_stored_seeds.push_back(seed); },
                       .plan = std::move(plan)};
    }

    // Answers attempt n with renders[n], remembering the seed it was given.
    RenderAttempt scripted_render(std::vector<TextResult<std::string>> renders) {
        // The script is moved into the closure, which therefore owns its answers after the
        // caller's copy is gone.
        return [this, renders = std::move(renders)](std::uint64_t seed) {
            // The seed is pushed first, so the list's size less one is the index of this attempt:
            // the first call finds size 1 and answers renders[0].
            m_seeds.push_back(seed);
            // A call beyond the script throws from at() and fails the test, so an extra re-roll
            // cannot pass unnoticed.
            return renders.at(m_seeds.size() - 1);
        };
    }

    // Counts the stored file by its content, through the gate's own wait.
    CountStoredRender scripted_count(std::map<std::string, TextResult<std::uint64_t>> counts) {
        return [this, counts = std::move(counts)](const std::filesystem::path& image,
                                                  const figcount::GatePlan& plan) -> GateOutcome {
            // A skip plan is answered before the file is read, so its case needs no entry in
            // counts.
            if (const auto* skip = std::get_if<PlanSkip>(&plan))
                return figcount::GateSkip{skip->reason};
            // Looking the count up by content ties it to what is on disk. The loop has to store
            // each render before it asks for the count, otherwise the lookup would meet the
            // previous picture or no file.
            const TextResult<std::uint64_t> seen = counts.at(testing::read_file(image));
            // The job holds its own copy of seen, because the wait can give up at its limit while
            // the job is still running.
            return figcount::await_count(
                m_context,
                [seen]() -> TextResult<CountedFrame> {
                    if (!seen) return std::unexpected(seen.error());
                    return frame_of(*seen);
                },
                std::get<PlanExpect>(plan).expected);
        };
    }

    // Runs the loop with the "prompts" lines captured.
    KindedResult<KeptRender> run_loop(const GateRun& run, const RenderAttempt& render,
                                      const CountStoredRender& count) {
        // The capture lives only as long as this call, so its text is copied into m_lines before
        // it ends.
        const testing::CapturedLog log("off,prompts=info");
        KindedResult<KeptRender> kept = gate_and_reroll(run, FIRST_SEED, render, count);
        m_lines = prompt_lines(log.text());
        return kept;
    }

    // The seeds the renders were given, in the order "{0}", "{1}", "{2}" of an expected line.
    std::string with_seeds(const std::string& line) const {
        // Works on a copy padded with zeros to three seeds, since all three are passed to the
        // formatter however many attempts ran. After a single attempt the list is 7, 0, 0, and a
        // line of that case may only name {0}.
        std::vector<std::uint64_t> seeds = m_seeds;
        seeds.resize(3);
        return fmt::format(fmt::runtime(line), seeds[0], seeds[1], seeds[2]);
    }

    TempDir m_dir;
    // Initialised from m_dir, so it must stay below it. The folders shots/s1 are not made here;
    // the loop's own write has to create them.
    std::filesystem::path m_stored = m_dir / "shots/s1/g1.png";
    Runtime m_runtime{RuntimeOptions{.async_threads = 2, .blocking_threads = 2}};
    // Time moves only when a test advances it, so the limit on a count can be reached without
    // waiting for it.
    VirtualClock m_clock;
    // Built from the runtime and the clock above, so it has to be declared after both.
    figcount::CountContext m_context{m_runtime.blocking_executor(), m_clock};
    // Takes part just by existing: no GateRun refers to it, yet the notices the loop emits arrive
    // here.
    NoticeRecorder m_notices;
    std::vector<std::uint64_t> m_seeds;
    std::vector<std::uint64_t> m_stored_seeds;
    std::vector<std::string> m_lines;
};

// The opening shared by every log line of a shot's run; a case spells out only what follows it.
const std::string SHOT = "figcount project_id=p1 generation_id=g1 shot_id=s1 ";
const std::string NOTICE_313 =
    R"({"generationId":"g1","shotId":"s1","assetVersionId":null,"expected":2,)"
    R"("attemptCounts":[3,1,3],"message":"Figure count checks failed on all 3 attempts )"
    "(expected 2, saw 3, 1, 3) \u2014 the kept image may show the wrong number of characters.\"}";

// A script for the loop and everything it must leave behind. Attempts are named by index, because
// the seeds of the re-rolls are known only after the run.
struct LoopCase {
    std::string name;
    figcount::GatePlan plan;
    // Must hold exactly as many answers as the loop asks for; the test checks that none is left
    // over.
    std::vector<TextResult<std::string>> renders;
    // Keyed by the bytes of the render, not by attempt. A render whose count is never reached, as
    // with a failed write, needs no entry.
    std::map<std::string, TextResult<std::uint64_t>> counts;
    // Which attempt's image and seed are kept (0-based), or the run's error.
    TextResult<std::size_t> kept;
    // The attempts (0-based) whose seeds were written to the row, in order.
    std::vector<std::size_t> stored_seeds;
    // "{n}" stands for attempt n's seed.
    std::vector<std::string> lines;
    // The complete JSON texts. They are compared as they stand, without seed replacement, so their
    // braces are not doubled.
    std::vector<std::string> notices;
    // Makes the stored file's place a folder, so writing the render fails.
    bool unwritable = false;
};

class Attempts : public Loop, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Attempts, KeepTheRightImageAndLogEveryAttempt) {
    const LoopCase& c = GetParam();
    // Creates a folder at the path of the picture itself, so the render succeeds and only saving
    // it fails.
    if (c.unwritable) std::filesystem::create_directories(m_stored);
    const auto kept =
        run_loop(shot_run(c.plan), scripted_render(c.renders), scripted_count(c.counts));

    // Stops the test before front() and the index lookups below rely on the seeds. Fewer calls
    // than scripted mean that the loop gave up too early.
    ASSERT_EQ(m_seeds.size(), c.renders.size()) << "every scripted render is dispatched";
    EXPECT_EQ(m_seeds.front(), FIRST_SEED);
    if (c.kept) {
        ASSERT_TRUE(kept) << kept.error().message;
        // Index and bytes are matched through the script: kept = 1 in the second-attempt case
        // means the bytes must be "b" and the seed the second one used.
        EXPECT_EQ(kept->bytes, *c.renders.at(*c.kept));
        EXPECT_EQ(kept->seed, m_seeds.at(*c.kept));
        // With a folder in the file's place there is nothing to read back. Everywhere else the
        // file must match the kept bytes, also after a failed re-roll, where it must still hold
        // the earlier picture.
        if (!c.unwritable) {
            EXPECT_EQ(testing::read_file(m_stored), kept->bytes);
        }
    } else {
        ASSERT_FALSE(kept);
        // The error of a failed first render reaches the caller unchanged.
        EXPECT_EQ(kept.error(), c.kept.error());
    }
    std::vector<std::uint64_t> stored_seeds;
    // Turns attempt indexes into the seeds really used. For the failed re-roll, {1, 0} becomes the
    // new seed followed by 7, so both the write and its reversal are checked in order.
    for (const std::size_t attempt : c.stored_seeds) stored_seeds.push_back(m_seeds.at(attempt));
    EXPECT_EQ(m_stored_seeds, stored_seeds);
    std::vector<std::string> lines;
    for (const std::string& line : c.lines) lines.push_back(with_seeds(line));
    EXPECT_EQ(m_lines, lines);
    EXPECT_EQ(m_notices.notices(), c.notices);
}

// A mismatch is the only verdict that leads to another render, and three attempts are the limit.
// Counts of 3, 1 and 3 against 2 use them all, write the seeds of the second and third attempt,
// and end in one exhausted line and one notice. A skip, a failed count or a failed write keeps the
// picture at once, with no seed written and no notice.
INSTANTIATE_TEST_SUITE_P(
    Cases, Attempts,
    ::testing::Values(
        LoopCase{.name = "switched_off_logs_one_skip",
                 .plan = PlanSkip{"disabled"},
                 .renders = {"a"},
                 .kept = 0,
                 .lines = {SHOT + "attempt=1 verdict=skip band=40-65 reason=disabled"}},
        LoopCase{.name = "first_count_passes",
                 .plan = PlanExpect{2},
                 .renders = {"a"},
                 .counts = {{"a", 2}},
                 .kept = 0,
                 .lines = {SHOT + "attempt=1 verdict=pass expected=2 count=2 confidence=0.5 "
                                  "heights=41,41 band=40-65"}},
        LoopCase{.name = "second_attempt_passes",
                 .plan = PlanExpect{2},
                 .renders = {"a", "b"},
                 .counts = {{"a", 3}, {"b", 2}},
                 .kept = 1,
                 .stored_seeds = {1},
                 .lines = {SHOT + "attempt=1 verdict=mismatch expected=2 count=3 confidence=0.5 "
                                  "heights=41,41,41 band=40-65 reroll_seed={1}",
                           SHOT + "attempt=2 verdict=pass expected=2 count=2 confidence=0.5 "
                                  "heights=41,41 band=40-65"}},
        LoopCase{.name = "every_attempt_mismatches",
                 .plan = PlanExpect{2},
                 .renders = {"a", "b", "c"},
                 .counts = {{"a", 3}, {"b", 1}, {"c", 3}},
                 .kept = 2,
                 .stored_seeds = {1, 2},
                 .lines = {SHOT + "attempt=1 verdict=mismatch expected=2 count=3 confidence=0.5 "
                                  "heights=41,41,41 band=40-65 reroll_seed={1}",
                           SHOT + "attempt=2 verdict=mismatch expected=2 count=1 confidence=0.5 "
                                  "heights=41 band=40-65 reroll_seed={2}",
                           SHOT + "attempt=3 verdict=mismatch expected=2 count=3 confidence=0.5 "
                                  "heights=41,41,41 band=40-65",
                           SHOT + "verdict=exhausted expected=2 attempts=3 counts=3,1,3 "
                                  "summary=Figure count checks failed on all 3 attempts (expected "
                                  "2, saw 3, 1, 3) \u2014 the kept image may show the wrong "
                                  "number of characters."},
                 .notices = {NOTICE_313}},
        // The row's seed goes back to the image that is kept.
        LoopCase{.name = "failed_rerender_keeps_the_previous_attempt",
                 .plan = PlanExpect{2},
                 .renders = {"a", std::unexpected<std::string>("ComfyUI went away")},
                 .counts = {{"a", 3}},
                 .kept = 0,
                 .stored_seeds = {1, 0},
                 .lines = {SHOT + "attempt=1 verdict=mismatch expected=2 count=3 confidence=0.5 "
                                  "heights=41,41,41 band=40-65 reroll_seed={1}",
                           SHOT + "attempt=2 verdict=error reason=re-rolled render failed "
                                  "(ComfyUI went away); keeping the previous attempt"}},
        LoopCase{.name = "failed_first_render_is_the_answer_and_unlogged",
                 .plan = PlanExpect{2},
                 .renders = {std::unexpected<std::string>("no workflow")},
                 .kept = std::unexpected<std::string>("no workflow")},
        LoopCase{.name = "count_error_keeps_the_render",
                 .plan = PlanExpect{2},
                 .renders = {"a"},
                 .counts = {{"a", std::unexpected<std::string>("inference failed")}},
                 .kept = 0,
                 .lines = {SHOT + "attempt=1 verdict=error band=40-65 reason=inference failed"}},
        LoopCase{.name = "unwritable_file_is_an_error_verdict",
                 .plan = PlanExpect{2},
                 .renders = {"a"},
                 .kept = 0,
                 .lines = {SHOT + "attempt=1 verdict=error band=40-65 reason=could not save the "
                                  "render for counting: Is a directory (os error 21)"},
                 .unwritable = true}),
    [](const auto& test_case) { return test_case.param.name; });

TEST_F(Loop, AReferenceRenderNamesItsVersionAndHasNoBand) {
    // Starts from the shot's run and replaces what differs. Expecting zero figures is a real
    // expectation, not a switched-off gate: a single figure already counts as a mismatch.
    GateRun run = shot_run(PlanExpect{0});
    run.target = figcount::ReferenceRender{"v1"};
    // Without a band the log line simply ends after the heights; no empty band field is printed.
    run.height_band.reset();
    const auto kept = run_loop(run, scripted_render({"a", "b", "c"}),
                               scripted_count({{"a", 1}, {"b", 1}, {"c", 2}}));
    ASSERT_TRUE(kept);
    // When every attempt misses, the last render is kept, even though its count of 2 is further
    // from zero than the earlier 1 and 1.
    EXPECT_EQ(kept->bytes, "c");
    const std::string plate = "figcount project_id=p1 generation_id=g1 asset_version_id=v1 ";
    EXPECT_EQ(m_lines.at(2), plate +
                                 "attempt=3 verdict=mismatch expected=0 count=2 "
                                 "confidence=0.5 heights=41,41");
    // The summary line comes after the three attempts, at index 3, and repeats their counts in
    // order.
    EXPECT_EQ(m_lines.at(3), plate +
                                 "verdict=exhausted expected=0 attempts=3 counts=1,1,2 "
                                 "summary=Figure count checks failed on all 3 attempts "
                                 "(expected 0, saw 1, 1, 2) \u2014 the kept image may show "
                                 "the wrong number of characters.");
    // A notice carries both id fields whatever the target, and the one that does not apply is
    // null: here the shot's.
    EXPECT_EQ(m_notices.notices(),
              std::vector<std::string>{
                  R"({"generationId":"g1","shotId":null,"assetVersionId":"v1","expected":0,)"
                  R"("attemptCounts":[1,1,2],"message":"Figure count checks failed on all 3 )"
                  "attempts (expected 0, saw 1, 1, 2) \u2014 the kept image may show the wrong "
                  "number of characters.\"}"});
}

TEST_F(Loop, ACountPastItsLimitKeepsTheRenderWithoutAReroll) {
    // Keeps the counting job from finishing until the test lets it go, so only the time limit can
    // end the wait.
    std::latch release(1);
    // Leaves out the plan it is given and passes the expected count of 2 itself. Were the job's
    // answer of 3 ever used, it would be a mismatch and lead to a second render.
    const CountStoredRender stuck = [&](const std::filesystem::path&, const figcount::GatePlan&) {
        return figcount::await_count(
            m_context,
            [&]() -> TextResult<CountedFrame> {
                release.wait();
                return frame_of(3);
            },
            2);
    };
    // The loop blocks until the clock is advanced, so it needs a thread of its own while this one
    // moves the time.
    auto kept = std::async(std::launch::async, [&] {
        return run_loop(shot_run(PlanExpect{2}), scripted_render({"a", "b"}), stuck);
    });
    // The clock may be advanced only once the loop is waiting on it. Advancing earlier could pass
    // before the deadline is set, and the wait would then never end.
    m_clock.wait_for_waiters(1);
    m_clock.advance(figcount::COUNT_LIMIT);
    // The answer is collected before the job is released, which proves that the loop does not wait
    // for a stuck count. It also makes the fields written by the other thread ready to read.
    const auto answer = kept.get();
    // Lets the blocked job end; without this its worker thread would stay in the latch and the
    // runtime could not finish its work.
    release.count_down();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->bytes, "a");
    // The script has a second render, "b", but a timeout is an error and not a mismatch, so it is
    // never asked for.
    EXPECT_EQ(m_seeds.size(), 1U);
    EXPECT_TRUE(m_stored_seeds.empty());
    EXPECT_EQ(m_lines, std::vector<std::string>{
                           SHOT + "attempt=1 verdict=error band=40-65 reason=count did not finish "
                                  "within 30s"});
}

TEST(GateNoticeEmitter, ADroppedNoticeIsADebugLine) {
    const testing::CapturedLog log("off,figcount=debug");
    // This test uses no fixture and so has no NoticeRecorder. With no emitter installed the notice
    // cannot be delivered, and the call must log that and return instead of failing.
    figcount::emit_gate_notice(figcount::gate_notice("g1", figcount::ShotRender{"s1"}, 2,
                                                     std::vector<std::uint64_t>{3, 3, 3}));
    EXPECT_NE(
        log.text().find("gate notice dropped generation_id=g1 error=no event emitter installed"),
        std::string::npos)
        << log.text();
}

// The application's count: the detector models of the services' application directory.
class ServicesCount : public ::testing::Test {
protected:
    // One async worker runs its tasks in order, so a task spawned after an
    // advisory count ends after it.
    // Shutdown waits for the background work, the advisory counts included.
    void wait_for_background_work() { ASSERT_TRUE(m_runtime.shutdown(std::chrono::seconds(30))); }

    TempDir m_app;
    Runtime m_runtime{RuntimeOptions{.async_threads = 1, .blocking_threads = 2}};
    ManagedState m_state;
    auth::AuthState m_auth{auth::make_auth_config(std::nullopt)};
    // Refers to the members above it, so it has to stay below them. No figure gate is set, which
    // leaves the choice of detectors to the application directory.
    GenerationServices m_services{.runtime = m_runtime,
                                  .app = m_state,
                                  .auth = m_auth,
                                  .places = {.app_dir = m_app.path(), .clock = system_clock()},
                                  .clock = system_waitable_clock(),
                                  .render = {}};
    // Joining an empty name leaves a trailing separator, so the text ends just inside the models
    // folder. It serves as a prefix and does not depend on which model file is missed first.
    std::string m_missing_model =
        "reason=no ONNX model at `" + (figcount::models_dir(m_app.path()) / "").string();
};

TEST_F(ServicesCount, MissingModelsAreAnErrorVerdictWithoutAReroll) {
    int renders = 0;
    // No height band is set, so the expected line goes straight from the verdict to the reason.
    // The store_seed given here fails the test if it is called at all.
    const GateRun run{.project_id = "p1",
                      .generation_id = "g1",
                      .target = figcount::ShotRender{"s1"},
                      .stored_file = m_app / "shots/s1/g1.png",
                      .store_seed = [](std::uint64_t) { FAIL() << "no re-roll expected"; },
                      .plan = PlanExpect{1}};
    std::string text;
    {
        const testing::CapturedLog log("off,prompts=info");
        // This overload takes the services instead of a scripted count, so the count is the
        // application's own, and it finds no models in the fresh folder.
        const auto kept = gate_and_reroll(m_services, run, FIRST_SEED, [&](std::uint64_t) {
            ++renders;
            return TextResult<std::string>("png bytes");
        });
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->seed, FIRST_SEED);
        text = log.text();
    }
    // The missing models are noticed after the render, and the render is still kept: a count that
    // cannot run costs neither the picture nor a second attempt.
    EXPECT_EQ(renders, 1);
    const auto lines = prompt_lines(text);
    ASSERT_EQ(lines.size(), 1U) << text;
    // Compares only the beginning, because the reason goes on with a file name the test does not
    // fix.
    EXPECT_TRUE(lines[0].starts_with(SHOT + "attempt=1 verdict=error " + m_missing_model))
        << lines[0];
}

TEST_F(ServicesCount, AnAdvisoryCountLogsItsOutcomeAndASkipPlanStartsNothing) {
    std::string text;
    {
        const testing::CapturedLog log("off,prompts=info");
        // Filled by position: the ids of project, generation and shot, then the framing, the
        // models folder, the picture, the plan and the band.
        figcount::AdvisoryRequest request{
            "p1",          "g1", "s1", "pov", figcount::models_dir(m_app.path()), m_app / "g1.png",
            PlanExpect{1}, 40,   65};
        start_advisory_count(m_services, request);
        // The same request is altered while the first count may still be running. The expected
        // line must name g1, so a started count may not look at the caller's object again.
        request.generation_id = "g2";
        request.plan = PlanSkip{"framing_not_staged_close"};
        start_advisory_count(m_services, request);
        // The counts run in the background, so the log is complete only after this. Reading the
        // text any earlier could miss the line.
        wait_for_background_work();
        text = log.text();
    }
    const auto lines = prompt_lines(text);
    // Two starts but one line: the skip plan for g2 leaves no record. The check is fatal because
    // lines[0] is read next.
    ASSERT_EQ(lines.size(), 1U) << text;
    EXPECT_TRUE(lines[0].starts_with(SHOT +
                                     "attempt=1 verdict=advisory_error framing=pov "
                                     "band=40-65 " +
                                     m_missing_model))
        << lines[0];
}

// An outcome handed straight to the logger, with the exact lines it must produce; no count is run.
struct AdvisoryCase {
    std::string name;
    GateOutcome outcome;
    std::vector<std::string> lines;
};

class AdvisoryRecord : public ::testing::TestWithParam<AdvisoryCase> {};

TEST_P(AdvisoryRecord, SaysAdvisoryForEveryCount) {
    const figcount::AdvisoryRequest request{
        "p1", "g1", "s1", "close_single", "/models", "/g1.png", PlanExpect{2}, 10, 30};
    const testing::CapturedLog log("off,prompts=info");
    // Logs before it returns, so the text can be read without waiting for background work.
    log_gate_advisory(request, GetParam().outcome);
    EXPECT_EQ(prompt_lines(log.text()), GetParam().lines);
}

// The outcome's values are, in order, expected, count, confidence and heights. A count of 3
// against 2 gets the same advisory verdict as a match, since an advisory count records and does
// not judge. An error becomes advisory_error with its reason, and a skip writes no line.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdvisoryRecord,
    ::testing::Values(
        AdvisoryCase{"pass",
                     figcount::GatePass{{2, 2, 0.5, {40, 38}}},
                     {SHOT + "attempt=1 verdict=advisory framing=close_single expected=2 count=2 "
                             "confidence=0.5 heights=40,38 band=10-30"}},
        AdvisoryCase{"mismatch",
                     figcount::GateMismatch{{2, 3, 0.5, {40, 38, 9}}},
                     {SHOT + "attempt=1 verdict=advisory framing=close_single expected=2 count=3 "
                             "confidence=0.5 heights=40,38,9 band=10-30"}},
        AdvisoryCase{"error",
                     figcount::GateError{"count did not finish within 30s"},
                     {SHOT + "attempt=1 verdict=advisory_error framing=close_single band=10-30 "
                             "reason=count did not finish within 30s"}},
        AdvisoryCase{"skip_logs_nothing", figcount::GateSkip{"disabled"}, {}}),
    [](const auto& test_case) { return test_case.param.name; });

}  // namespace
}  // namespace tolvane::imagegen
