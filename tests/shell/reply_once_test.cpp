/*
 * Checks that a command's reply reaches its receiver exactly once, however many holders answer or
 * let go of it. Replies are collected by a recording sink, then the holders are released before
 * counting, because letting go of an unanswered reply delivers its fallback text. The last test
 * covers ManagedState, which keeps one shared value per type.
 */
#include "shell/reply_once.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "infra/managed_state.hpp"

namespace tolvane::shell {
namespace {

// Records what is delivered, under a lock because answers may come from several threads. The sink
// keeps a pointer to this object, so the tests declare it before the reply, which is then
// destroyed first.
struct Deliveries {
    std::mutex mutex;
    std::vector<CommandReply> outcomes;
    ReplyOnce::Deliver sink() {
        return [this](CommandReply outcome) {
            std::lock_guard lock(mutex);
            outcomes.push_back(std::move(outcome));
        };
    }
};

TEST(ReplyOnce, TheFirstAnswerWins) {
    Deliveries delivered;
    auto reply = ReplyOnce::create(delivered.sink(), "unanswered");
    ReplyCallback callback = ReplyOnce::callback(reply);
    callback(std::string("1"));
    callback(std::unexpected(std::string("late")));
    EXPECT_FALSE(reply->answer(std::string("2")));
    // The reply and the callback both hold on to it, so both are let go before counting; a
    // fallback delivered on top of "1" would then show as a second outcome.
    reply.reset();
    callback = nullptr;
    ASSERT_EQ(delivered.outcomes.size(), 1u);
    EXPECT_EQ(delivered.outcomes[0], CommandReply(std::string("1")));
}

TEST(ReplyOnce, ADroppedReplyIsAnsweredWithItsText) {
    Deliveries delivered;
    {
        // Three holders end with this block, yet the fallback is delivered once, when the last of
        // them goes.
        auto reply = ReplyOnce::create(delivered.sink(), "command x ended without an answer");
        ReplyCallback copy = ReplyOnce::callback(reply);
        ReplyCallback another = copy;
    }
    ASSERT_EQ(delivered.outcomes.size(), 1u);
    EXPECT_EQ(delivered.outcomes[0],
              CommandReply(std::unexpected(std::string("command x ended without an answer"))));
}

TEST(ReplyOnce, ADroppedCallIsAnsweredWithItsCommandsName) {
    Deliveries delivered;
    // The returned reply is not kept, so it is dropped at the end of this statement and its
    // refusal is recorded before `echo` is answered.
    ReplyOnce::for_command(delivered.sink(), "drop");
    ReplyOnce::for_command(delivered.sink(), "echo")->answer(std::string("null"));
    ASSERT_EQ(delivered.outcomes.size(), 2u);
    EXPECT_EQ(delivered.outcomes[0],
              CommandReply(std::unexpected(std::string("command drop ended without an answer"))));
    EXPECT_EQ(delivered.outcomes[1], CommandReply(std::string("null")));
}

TEST(ReplyOnce, RacingAnswersFromManyThreadsDeliverOnce) {
    Deliveries delivered;
    auto reply = ReplyOnce::create(delivered.sink(), "unanswered");
    {
        // The threads are joined when the vector is destroyed at the end of the block, so the
        // outcomes are read below without the lock. Which thread wins is open; only the count is
        // checked.
        std::vector<std::jthread> threads;
        for (int i = 0; i < 16; ++i) {
            threads.emplace_back(
                [callback = ReplyOnce::callback(reply), i] { callback(std::to_string(i)); });
        }
    }
    reply.reset();
    EXPECT_EQ(delivered.outcomes.size(), 1u);
}

TEST(ManagedState, HoldsOneValuePerTypeAndKeepsTheFirst) {
    ManagedState state;
    EXPECT_EQ(state.get<int>(), nullptr);
    EXPECT_TRUE(state.manage(std::make_shared<int>(1)));
    // A second value of a type is refused and the first stays, so the read below still gives 1. A
    // string is another type and has its own place.
    EXPECT_FALSE(state.manage(std::make_shared<int>(2)));
    EXPECT_TRUE(state.manage(std::make_shared<std::string>("s")));
    EXPECT_EQ(*state.get<int>(), 1);
    EXPECT_EQ(*state.get<std::string>(), "s");
}

}  // namespace
}  // namespace tolvane::shell
