// The shared slot's owner: a child that comes too late for its claim, after a
// newer start or a stop, is killed and reaped, and the slot keeps what the
// newer claim put there.

#include "audio/playback_state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "audio/fake_programs.hpp"

namespace tolvane::audio {
namespace {

using testing::process_gone;

// Thirty seconds outlast the test, so a child found gone was killed and did not simply finish.
ChildHandle sleeper() {
    auto started = ChildHandle::spawn({.argv = {"/bin/sleep", "30"}});
    EXPECT_TRUE(started.has_value());
    return std::move(*started);
}

enum class Between { NewerStart, Stop };

struct LateCase {
    const char* name;
    Between between;
    friend void PrintTo(const LateCase& c, std::ostream* out) { *out << c.name; }
};

// After a newer start the newer sleeper is still in the slot when the body ends; TearDown releases
// the slot and kills it, so that process does not outlive the test.
class LateChild : public ::testing::TestWithParam<LateCase> {
protected:
    void TearDown() override { kill_and_reap(release_slot(m_state)); }
    AudioPlaybackState m_state;
};

TEST_P(LateChild, IsStoppedAndLeavesTheSlotToWhatCameFirst) {
    // Claimed but not yet filled, as while a start is still launching its program. This is why the
    // newer claim below finds no previous child to hand back.
    const SlotClaim first = claim_slot(m_state);
    std::optional<SlotClaim> newer;
    std::optional<pid_t> newer_pid;
    if (GetParam().between == Between::NewerStart) {
        newer = claim_slot(m_state);
        EXPECT_FALSE(newer->previous.has_value());
        ChildHandle child = sleeper();
        newer_pid = child.id();
        ASSERT_TRUE(fill_slot(m_state, newer->owner, std::move(child)));
    } else {
        // There is no child to return yet, but the release still voids the first claim, as the
        // refused fill_slot below shows.
        EXPECT_FALSE(release_slot(m_state).has_value());
    }

    ChildHandle late = sleeper();
    // The handle is moved into fill_slot, so the pid is copied first to ask afterwards whether the
    // process is gone.
    const pid_t late_pid = *late.id();
    EXPECT_FALSE(fill_slot(m_state, first.owner, std::move(late)));
    EXPECT_TRUE(process_gone(late_pid));
    EXPECT_FALSE(holds_child_of(m_state, first.owner));
    if (newer) {
        EXPECT_TRUE(holds_child_of(m_state, newer->owner));
        EXPECT_EQ(m_state.child->id(), newer_pid);
    } else {
        EXPECT_FALSE(m_state.child.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LateChild,
                         ::testing::Values(LateCase{"after_a_newer_start", Between::NewerStart},
                                           LateCase{"after_a_stop", Between::Stop}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::audio
