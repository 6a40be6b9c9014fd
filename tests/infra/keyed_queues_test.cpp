#include "infra/keyed_queues.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "infra/runtime.hpp"

namespace tolvane {
namespace {

// An executor that has shut down: it drops whatever is posted to it.
class DroppingExecutor final : public Executor {
public:
    void post(std::function<void()>) override {}
};

class KeyedQueuesTest : public ::testing::Test {
protected:
    void ran(const std::string& work) {
        std::lock_guard lock(m_mutex);
        m_ran.push_back(work);
    }
    std::vector<std::string> order() {
        std::lock_guard lock(m_mutex);
        return m_ran;
    }

    Runtime m_runtime{{.async_threads = 2, .blocking_threads = 2}};
    KeyedQueues m_queues;
    std::mutex m_mutex;
    std::vector<std::string> m_ran;
};

TEST_F(KeyedQueuesTest, WorksOfOneKeyRunInTurnWhileOtherKeysGoOn) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    Executor& pool = m_runtime.blocking_executor();
    Task<void> slow = m_queues.post("chapter", pool, [&, opened] {
        opened.wait();
        ran("slow");
    });
    Task<void> next = m_queues.post("chapter", pool, [&] { ran("next"); });

    // A free worker is there, yet the second work of the key waits for the first;
    // another key's work does not.
    ASSERT_TRUE(m_queues.post("notes", pool, [&] { ran("other"); }).get());
    EXPECT_EQ(m_queues.pending("chapter"), 2u);
    EXPECT_EQ(order(), std::vector<std::string>{"other"});

    gate.set_value();
    ASSERT_TRUE(next.get());
    ASSERT_TRUE(slow.get());
    EXPECT_EQ(order(), (std::vector<std::string>{"other", "slow", "next"}));
}

TEST_F(KeyedQueuesTest, AWorkThatThrowsOrIsDroppedPassesItsTurnOn) {
    DroppingExecutor stopped;
    Task<int> dropped = m_queues.post("chapter", stopped, [] { return 1; });
    Task<int> threw = m_queues.post("chapter", m_runtime.blocking_executor(),
                                    []() -> int { throw std::runtime_error("disk gone"); });
    Task<int> after = m_queues.post("chapter", m_runtime.blocking_executor(), [] { return 3; });

    const Result<int> third = after.get();
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, 3);
    const Result<int> first = dropped.get();
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().display(), "Internal error: task cancelled");
    EXPECT_FALSE(threw.get());
}

// The answer of a work is given before the next work of its key begins, so the
// answers of a key come in the order the works were posted.
TEST_F(KeyedQueuesTest, AWorksAnswerComesBeforeTheNextWorkBegins) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    Executor& pool = m_runtime.blocking_executor();
    Task<int> first = m_queues.post("chapter", pool, [opened] {
        opened.wait();
        return 1;
    });
    first.on_finished([&](Result<int>) { ran("first answered"); });
    Task<void> second = m_queues.post("chapter", pool, [&] { ran("second began"); });

    gate.set_value();
    ASSERT_TRUE(second.get());
    EXPECT_EQ(order(), (std::vector<std::string>{"first answered", "second began"}));
}

}  // namespace
}  // namespace tolvane
