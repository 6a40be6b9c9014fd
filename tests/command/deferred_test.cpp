// Bodies that post their work and answer when it finishes (Deferred): the
// async pool's worker is free while the work runs, and the work's outcome,
// failure or cancellation answers the call once, by the declared road.

#include "command/deferred.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "command/routed.hpp"
#include "infra/runtime.hpp"
#include "support/command_call.hpp"

namespace tolvane::command {
namespace {

using namespace std::chrono_literals;
using tolvane::testing::LaterReply;

// A door the work waits behind until the test opens it.
class Door {
public:
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void pass() {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    // Until `count` works wait behind the door.
    void await_waiting(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this, count] { return m_waiting >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    std::size_t m_waiting = 0;
};

// Where the work runs, and what it does: managed state of the test commands.
constexpr std::size_t ASYNC_WORKERS = 2;
constexpr std::size_t BLOCKING_WORKERS = 6;

struct Workshop {
    Runtime runtime{{.async_threads = ASYNC_WORKERS, .blocking_threads = BLOCKING_WORKERS}};
    Door door;
};

// What "did not finish" texts look like in the application's bodies.
std::string unfinished(const AppError& error) {
    return "the work did not finish: " + error.display();
}

Deferred<TextResult<int>> behind_the_door(Workshop& shop) {
    return Deferred<TextResult<int>>::after(
        shop.runtime.spawn_blocking([&shop] {
            shop.door.pass();
            return TextResult<int>(7);
        }),
        [](Result<TextResult<int>> done) -> TextResult<int> {
            if (!done) return std::unexpected(unfinished(done.error()));
            return *done;
        });
}

TextResult<int> at_once() {
    return 1;
}

// What each body of the table does; `step` picks it.
Deferred<Result<std::string>> stepped(std::string_view step, Workshop& shop) {
    using Answered = Deferred<Result<std::string>>;
    const std::string chosen(step);
    if (chosen == "refused") return std::unexpected(AppError::invalid_input("no step named"));
    auto work = shop.runtime.spawn_blocking([chosen]() -> Result<std::string> {
        if (chosen == "throws") throw std::runtime_error("the disk is gone");
        if (chosen == "fails") return std::unexpected(AppError::not_found("Shot 's1' not found"));
        return chosen;
    });
    return Answered::after(work, [&shop, chosen](Result<Result<std::string>> done) -> Answered {
        if (!done) return std::unexpected(AppError::internal(unfinished(done.error())));
        if (chosen == "finish throws") throw std::logic_error("quoted user text");
        if (chosen != "two steps" || !*done) return std::move(*done);
        return Answered::after(shop.runtime.spawn_blocking([] { return std::string("second"); }),
                               [first = **done](Result<std::string> second) -> Result<std::string> {
                                   return first + " then " + second.value();
                               });
    });
}

constexpr Command BEHIND_THE_DOOR =
    routed<&behind_the_door>(0, "behind_the_door", Mode::Async, "", {managed("shop")});
constexpr Command AT_ONCE = routed<&at_once>(0, "at_once", Mode::Async, "", {});
constexpr Command STEPPED = routed<&stepped>(0, "stepped", Mode::Async, "",
                                             {"step", managed("shop")}, ErrorRoad::DisplayText);

class DeferredReply : public ::testing::Test {
protected:
    DeferredReply() : m_shop(std::make_shared<Workshop>()) { m_state.manage(m_shop); }
    ~DeferredReply() override {
        m_shop->door.open();
        m_shop->runtime.shutdown(5s);
    }

    // Dispatches the call as the application does: decoded, run and answered
    // on the async pool, the request owned by the task.
    std::shared_ptr<LaterReply> dispatch(const Command& declared, std::string arguments) {
        auto answer = std::make_shared<LaterReply>();
        auto request = std::make_shared<CommandRequest>(
            CommandRequest{std::string(declared.name), std::move(arguments),
                           Responder(std::make_unique<LaterReply::Channel>(answer))});
        m_shop->runtime.spawn(
            [request, &declared, this] { declared.wrapper(*request, declared, m_state); });
        return answer;
    }

    Workshop& shop() { return *m_shop; }

private:
    std::shared_ptr<Workshop> m_shop;
    ManagedState m_state;
};

// With more calls waiting on pool work than the async pool has workers, a
// call that needs a worker still answers at once: the waiting calls hold none.
TEST_F(DeferredReply, CallsWaitingForWorkLeaveTheAsyncPoolFree) {
    std::vector<std::shared_ptr<LaterReply>> waiting;
    for (std::size_t i = 0; i < 2 * ASYNC_WORKERS; ++i)
        waiting.push_back(dispatch(BEHIND_THE_DOOR, "{}"));
    const auto quick = dispatch(AT_ONCE, "{}")->awaited(5s);
    ASSERT_EQ(quick.count, 1) << "the async pool is held by calls that wait";
    EXPECT_EQ(quick.text, "1");
    EXPECT_EQ(waiting.front()->awaited(50ms).count, 0) << "answered before the work ended";

    shop().door.open();
    for (const auto& call : waiting) {
        const auto answer = call->awaited(5s);
        EXPECT_TRUE(answer.ok);
        EXPECT_EQ(answer.text, "7");
        EXPECT_EQ(answer.count, 1);
    }
}

struct StepCase {
    std::string_view step;
    bool ok;
    std::string_view text;
};

// Each way the work or its next step can end answers once, by the declared road.
TEST_F(DeferredReply, EachEndAnswersOnceByTheDeclaredRoad) {
    const StepCase cases[] = {
        {"done", true, R"("done")"},
        {"two steps", true, R"("two steps then second")"},
        {"refused", false, "Invalid input: no step named"},
        {"fails", false, "Not found: Shot 's1' not found"},
        {"throws", false,
         "Internal error: the work did not finish: Internal error: task failed with an "
         "exception: the disk is gone"},
        {"finish throws", false, "command `stepped` failed unexpectedly"},
    };
    for (const StepCase& c : cases) {
        const auto answer =
            dispatch(STEPPED, R"({"step":")" + std::string(c.step) + R"("})")->awaited(5s);
        EXPECT_EQ(answer.ok, c.ok) << c.step;
        EXPECT_EQ(answer.text, c.text) << c.step;
        EXPECT_EQ(answer.count, 1) << c.step;
    }
}

// The call's request and the worker that ran the body are long gone when the
// work answers; the answer still reaches the caller, once.
TEST(DeferredReplyAlone, AnswersAfterTheRequestAndItsWorkerAreGone) {
    auto shop = std::make_shared<Workshop>();
    ManagedState state;
    state.manage(shop);
    auto answer = std::make_shared<LaterReply>();
    {
        CommandRequest request{"behind_the_door", "{}",
                               Responder(std::make_unique<LaterReply::Channel>(answer))};
        BEHIND_THE_DOOR.wrapper(request, BEHIND_THE_DOOR, state);
    }
    EXPECT_EQ(answer->awaited(50ms).count, 0);
    shop->door.open();
    const auto answered = answer->awaited(5s);
    EXPECT_EQ(answered.text, "7");
    EXPECT_EQ(answered.count, 1);
    shop->runtime.shutdown(5s);
}

// Work the blocking pool drops unrun at shutdown answers as the body words a
// cancelled task; the work already running answers when it ends.
TEST(DeferredReplyAlone, WorkDroppedAtShutdownAnswersCancelled) {
    auto shop = std::make_shared<Workshop>();
    ManagedState state;
    state.manage(shop);
    auto call = [&state] {
        auto answer = std::make_shared<LaterReply>();
        CommandRequest request{"behind_the_door", "{}",
                               Responder(std::make_unique<LaterReply::Channel>(answer))};
        BEHIND_THE_DOOR.wrapper(request, BEHIND_THE_DOOR, state);
        return answer;
    };
    // More calls than the blocking pool has workers: some are still queued.
    std::vector<std::shared_ptr<LaterReply>> calls;
    for (std::size_t i = 0; i < BLOCKING_WORKERS + 2; ++i) calls.push_back(call());
    shop->door.await_waiting(BLOCKING_WORKERS);
    EXPECT_FALSE(shop->runtime.shutdown(100ms));
    const auto dropped = calls.back()->awaited(5s);
    EXPECT_FALSE(dropped.ok);
    EXPECT_EQ(dropped.text, "the work did not finish: Internal error: task cancelled");

    shop->door.open();
    EXPECT_EQ(calls.front()->awaited(5s).text, "7");
    for (const auto& each : calls) EXPECT_EQ(each->awaited(5s).count, 1);
}

}  // namespace
}  // namespace tolvane::command
