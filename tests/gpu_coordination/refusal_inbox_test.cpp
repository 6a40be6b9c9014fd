// The take-once refusal inboxes: a record is returned once and only while it
// is at most 60 s old, the render inbox keeps one slot per kind, and the
// chat slot answers only the provider the record is about.

#include "gpu_coordination/refusal_inbox.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

namespace tolvane::gpu_coordination {
namespace {

using namespace std::chrono_literals;

// Records refusals at one fixed instant and takes them back at chosen later ones, so no test waits
// for real time. The render inbox is addressed by an optional kind, where nullopt is a slot of its
// own, and the chat slot by provider id. In both, a successful take empties what it read, so each
// test's order of takes is part of what it checks.
const Clock::Instant RECORDED{1000s};

// The generation id is what tells two records apart in the tests; the remaining fields are filler
// that stays the same.
RenderRefusalInfo refusal(std::optional<std::string> kind, std::string generation) {
    return RenderRefusalInfo{.pool_host = "gpu-box:8188",
                             .detail = KeepWarm{.remaining_s = 200},
                             .message = "refused",
                             .shot_id = "shot-1",
                             .generation_id = std::move(generation),
                             .kind = std::move(kind)};
}

ChatRefusalInfo chat_refusal(std::string provider) {
    return ChatRefusalInfo{.provider_id = std::move(provider), .pool_host = "gpu-box:8188"};
}

// One age at which both inboxes are asked, and whether the record should still come back. The same
// limit is thereby checked for renders and chat.
struct AgeCase {
    std::chrono::milliseconds age;
    bool returned;
};

void PrintTo(const AgeCase& c, std::ostream* out) {
    *out << c.age.count() << " ms old";
}

class RefusalAge : public ::testing::TestWithParam<AgeCase> {};

TEST_P(RefusalAge, IsReturnedOnceWhileFreshAndDiscardedEitherWay) {
    RenderRefusalInbox renders;
    renders.record(refusal(std::nullopt, "g1"), RECORDED);
    EXPECT_EQ(renders.take(std::nullopt, RECORDED + GetParam().age).has_value(),
              GetParam().returned);
    // For an age within the limit this second take, at the very same instant, can only come back
    // empty because the first one removed the record.
    EXPECT_FALSE(renders.take(std::nullopt, RECORDED + GetParam().age));

    ChatRefusalSlot chat;
    chat.record(chat_refusal("p1"), RECORDED);
    EXPECT_EQ(chat.take("p1", RECORDED + GetParam().age).has_value(), GetParam().returned);
    EXPECT_FALSE(chat.take("p1", RECORDED + GetParam().age));
}

// The limit is inclusive: 60 s is still returned and 60.001 s is not.
INSTANTIATE_TEST_SUITE_P(Ages, RefusalAge,
                         ::testing::Values(AgeCase{0ms, true}, AgeCase{59s, true},
                                           AgeCase{60s, true}, AgeCase{60s + 1ms, false},
                                           AgeCase{61s, false}));

TEST(RenderRefusalInbox, KeepsOneSlotPerKind) {
    RenderRefusalInbox inbox;
    inbox.record(refusal("video", "clip"), RECORDED);
    inbox.record(refusal(std::nullopt, "still"), RECORDED);
    // Neither the "video" record nor the one without a kind answers for "image", and asking must
    // not disturb them, as the takes below show.
    EXPECT_FALSE(inbox.take("image", RECORDED));

    const auto still = inbox.take(std::nullopt, RECORDED + 1s);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->generation_id, "still");
    const auto clip = inbox.take("video", RECORDED + 1s);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->generation_id, "clip");
}

TEST(RenderRefusalInbox, ALaterRefusalReplacesAnUncollectedOneOfItsKind) {
    RenderRefusalInbox inbox;
    inbox.record(refusal(std::nullopt, "first"), RECORDED);
    inbox.record(refusal(std::nullopt, "second"), RECORDED + 50s);
    // The replacement brings its own instant: 70 s after the first is 20 s after it.
    const auto taken = inbox.take(std::nullopt, RECORDED + 70s);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->generation_id, "second");
    // Had the first record been kept behind the second, it would be 70 s old here and discarded by
    // age. The empty answer therefore goes with the id check above, which shows that the newer
    // record was the one held.
    EXPECT_FALSE(inbox.take(std::nullopt, RECORDED + 70s));
}

TEST(ChatRefusalSlot, ATakeForAnotherProviderLeavesTheRecord) {
    ChatRefusalSlot slot;
    slot.record(chat_refusal("a"), RECORDED);
    // A mismatched id must not use up the record, or the provider it concerns would never learn of
    // the refusal.
    EXPECT_FALSE(slot.take("b", RECORDED + 1s));
    const auto taken = slot.take("a", RECORDED + 2s);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->provider_id, "a");
}

TEST(ChatRefusalSlot, HoldsOneRecordForAllProviders) {
    ChatRefusalSlot slot;
    slot.record(chat_refusal("a"), RECORDED);
    slot.record(chat_refusal("b"), RECORDED + 1s);
    // The record for "a" was overwritten, not queued. This failed take also leaves the record for
    // "b" in place for the next line.
    EXPECT_FALSE(slot.take("a", RECORDED + 2s));
    EXPECT_TRUE(slot.take("b", RECORDED + 2s));
}

}  // namespace
}  // namespace tolvane::gpu_coordination
