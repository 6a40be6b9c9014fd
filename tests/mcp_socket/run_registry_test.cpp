// The registry of background runs: one running run per target, outcomes kept
// for the retention time on an injected clock, the folder prefix query and a
// listing's snapshot.

#include "mcp_socket/run_registry.hpp"
#include "mcp_socket/run_snapshot.hpp"

#include <gtest/gtest.h>

#include "mcp_socket/bridge_error.hpp"

namespace tolvane::mcp_socket {
namespace {

// Compared in full with the message a dropped guard records, so a change of that wording has to be
// made here as well.
constexpr std::string_view GENERIC_SENTENCE =
    "Tolvane Studio could not complete the request. Try again, and restart Tolvane Studio if the "
    "problem persists.";

using namespace std::chrono_literals;

class RunRegistryTest : public ::testing::Test {
protected:
    // Declared before the registry that is built on it, so it is constructed first and destroyed
    // last. Time moves only when a test advances it.
    ManualClock m_clock;
    RunRegistry m_runs{600s, m_clock};
};

TEST_F(RunRegistryTest, ASecondStartIsRefusedWithTheRunningTimeUntilTheFirstFinishes) {
    auto first = m_runs.try_start(RunKind::Narration, "p/a.md");
    ASSERT_TRUE(std::holds_alternative<RunGuard>(first));
    m_clock.advance(7s);
    auto second = m_runs.try_start(RunKind::Narration, "p/a.md");
    ASSERT_TRUE(std::holds_alternative<std::chrono::nanoseconds>(second));
    // The refusal carries how long the first run has been going: started at 0 s and asked again at
    // 7 s, it gives 7 s.
    EXPECT_EQ(std::get<std::chrono::nanoseconds>(second), 7s);
    // The same key under another kind is another entry.
    EXPECT_TRUE(std::holds_alternative<RunGuard>(m_runs.try_start(RunKind::ShotImage, "p/a.md")));

    // Finishing uses up the guard, hence the move. The key can be started again at once, with no
    // advance of the clock in between.
    std::move(std::get<RunGuard>(first)).finish(RunSucceeded{});
    EXPECT_TRUE(std::holds_alternative<RunGuard>(m_runs.try_start(RunKind::Narration, "p/a.md")));
}

TEST_F(RunRegistryTest, AFinishedOutcomeLastsTheRetentionAndARunningOneForever) {
    // Recorded on the registry directly, without a start before it, so an outcome does not need a
    // running entry to replace.
    m_runs.finish(RunKind::AssetReference, "p/v1", RunFailed{"boom", "It broke."});
    m_clock.advance(599s);
    auto kept = m_runs.status(RunKind::AssetReference, "p/v1");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(std::get<RunFailed>(kept->outcome).error_code, "boom");
    // This brings the age to exactly 600 s, and the outcome is already gone: it is kept while
    // younger than the retention, not at it.
    m_clock.advance(1s);
    EXPECT_FALSE(m_runs.status(RunKind::AssetReference, "p/v1").has_value());

    // The result has to stay in a variable, since dropping the guard would end the run. An hour is
    // six times the retention.
    auto running = m_runs.try_start(RunKind::Narration, "p/long.md");
    m_clock.advance(3600s);
    auto entry = m_runs.status(RunKind::Narration, "p/long.md");
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->is_running());
}

TEST_F(RunRegistryTest, AGuardDroppedWithoutAnOutcomeRecordsTheGenericFailure) {
    { auto dropped = m_runs.try_start(RunKind::ShotImage, "p/shot-1"); }
    // The guard's destructor in the block above has already recorded the failure, so the target
    // does not stay running when a run ends without reporting.
    auto entry = m_runs.status(RunKind::ShotImage, "p/shot-1");
    ASSERT_TRUE(entry.has_value());
    const auto& failed = std::get<RunFailed>(entry->outcome);
    EXPECT_EQ(failed.error_code, "studio_error");
    EXPECT_EQ(failed.message, GENERIC_SENTENCE);
    EXPECT_TRUE(entry->finished_at.has_value());
}

TEST_F(RunRegistryTest, APrefixEndingInASlashDoesNotMatchASiblingFolder) {
    auto running = m_runs.try_start(RunKind::Narration, run_key("p1", "Chapters/a.md"));
    EXPECT_EQ(run_key("p1", "chapters/one.md"), "p1/chapters/one.md");
    EXPECT_TRUE(m_runs.any_running_with_prefix(RunKind::Narration, "p1/Chapters/"));
    // The key is "p1/Chapters/a.md". Without its closing slash this prefix would match it, as
    // "p1/Chapter" begins the same way.
    EXPECT_FALSE(m_runs.any_running_with_prefix(RunKind::Narration, "p1/Chapter/"));
    EXPECT_FALSE(m_runs.any_running_with_prefix(RunKind::ShotImage, "p1/Chapters/"));
    std::move(std::get<RunGuard>(running)).finish(RunSucceeded{});
    EXPECT_FALSE(m_runs.any_running_with_prefix(RunKind::Narration, "p1/Chapters/"));
}

TEST_F(RunRegistryTest, ASnapshotHoldsOneProjectsRunsOfOneKindAsTheyWere) {
    auto shot = m_runs.try_start(RunKind::ShotImage, run_key("p1", "s1"));
    // "p10" begins with "p1", so this run would slip into the snapshot if the project id were
    // compared without the slash after it.
    auto sibling = m_runs.try_start(RunKind::ShotImage, run_key("p10", "s2"));
    auto other_kind = m_runs.try_start(RunKind::AssetReference, run_key("p1", "v1"));
    const RunSnapshot before(m_runs, RunKind::ShotImage, "p1");
    std::move(std::get<RunGuard>(shot)).finish(RunFailed{"studio_error", "It broke."});
    const RunSnapshot after(m_runs, RunKind::ShotImage, "p1");

    // The run finished after this snapshot was taken, yet it still says running: a snapshot does
    // not follow the registry. Targets are looked up by their own id, without the project.
    EXPECT_EQ(before.pending_job("s1")->status, "running");
    EXPECT_EQ(after.pending_job("s1")->status, "failed");
    EXPECT_EQ(after.pending_job("s1")->error_code, "studio_error");
    EXPECT_EQ(after.pending_job("s1")->message, "It broke.");
    // In turn: a shot of the other project, a target of the other kind, and an id that no run has.
    for (const char* absent : {"s2", "v1", ""}) {
        EXPECT_FALSE(before.pending_job(absent)) << absent;
    }
}

}  // namespace
}  // namespace tolvane::mcp_socket
