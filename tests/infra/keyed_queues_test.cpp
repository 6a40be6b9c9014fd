#include "infra/keyed_queues.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "infra/runtime.hpp"

namespace tolvane {
namespace {

// An executor that has shut down: it drops whatever is posted to it.
class DroppingExecutor final : public Executor {
public:
    void post(std::function<void()>) override {}
};

// An executor whose jobs the test runs one by one, each destroyed (its turn
// passed on) before the next begins.
class SteppedExecutor final : public Executor {
public:
    void post(std::function<void()> job) override { m_jobs.push_back(std::move(job)); }
    // Runs the jobs posted and those they lead to; answers how many ran.
    std::size_t run_all() {
        std::size_t ran = 0;
        while (!m_jobs.empty()) {
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            job();
            ++ran;
        }
        return ran;
    }

private:
    std::deque<std::function<void()>> m_jobs;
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

// A key holds the keys below it: a work waits for the earlier works of its
// keys, of the keys above them and of those below, and for no other.
struct Nesting {
    const char* held;
    std::vector<std::string> posted;
    bool waits;
};

class KeyedQueuesNesting : public KeyedQueuesTest, public ::testing::WithParamInterface<Nesting> {};

TEST_P(KeyedQueuesNesting, AWorkWaitsForTheKeysAboveAndBelowItsOwn) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    Executor& pool = m_runtime.blocking_executor();
    Task<void> held = m_queues.post(GetParam().held, pool, [&, opened] {
        opened.wait();
        ran("held");
    });
    Task<void> posted = m_queues.post(GetParam().posted, pool, [&] { ran("posted"); });
    // A work that does not wait ends while the held one still waits for the gate.
    if (!GetParam().waits) {
        ASSERT_TRUE(posted.get());
    }
    gate.set_value();
    if (GetParam().waits) {
        ASSERT_TRUE(posted.get());
    }
    ASSERT_TRUE(held.get());
    const std::vector<std::string> waited{"held", "posted"};
    const std::vector<std::string> went_on{"posted", "held"};
    EXPECT_EQ(order(), GetParam().waits ? waited : went_on);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyedQueuesNesting,
    ::testing::Values(Nesting{"p/d", {"p/d"}, true}, Nesting{"p/d", {"p/d/a.md"}, true},
                      Nesting{"p/d/a.md", {"p/d"}, true}, Nesting{"p/d/a.md", {"p"}, true},
                      Nesting{"p/d", {"p/e", "p/d/a.md"}, true}, Nesting{"p/d", {"p/dx"}, false},
                      Nesting{"p/d", {"p/e"}, false}, Nesting{"p/d/a.md", {"p/d/b.md"}, false},
                      Nesting{"p/d", {"q/d"}, false}, Nesting{"p/d", {"p/e", "p/f"}, false}));

// A caller that runs its work on its own thread takes its turn in the same order.
TEST_F(KeyedQueuesTest, AHeldTurnRunsBetweenTheWorksPostedBeforeAndAfterIt) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    Executor& pool = m_runtime.blocking_executor();
    Task<void> before = m_queues.post("p/d/a.md", pool, [&, opened] {
        opened.wait();
        ran("before");
    });
    auto holder = std::async(std::launch::async, [&] {
        const auto turn = m_queues.wait_turn({"p/d"});
        ran("held");
    });
    while (m_queues.pending("p/d") < 2) std::this_thread::yield();
    Task<void> after = m_queues.post("p/d/a.md", pool, [&] { ran("after"); });
    gate.set_value();
    ASSERT_TRUE(after.get());
    holder.get();
    ASSERT_TRUE(before.get());
    EXPECT_EQ(order(), (std::vector<std::string>{"before", "held", "after"}));
}

// A work waits for the last works of each key it meets, and for all of them:
// a folder's work after two documents' works, then a document's after it.
TEST_F(KeyedQueuesTest, AWorkStartsOnlyOnceEveryWorkItMetHasEnded) {
    SteppedExecutor stepped;
    const auto post = [&](const char* key, const char* name) {
        return m_queues.post(key, stepped, [this, name] { ran(name); });
    };
    Task<void> first = post("p/d/a.md", "a");
    Task<void> second = post("p/d/b.md", "b");
    Task<void> folder = post("p/d", "folder");
    Task<void> again = post("p/d/a.md", "a again");
    Task<void> other = post("p/e.md", "other");
    ASSERT_EQ(stepped.run_all(), 5u);
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "other", "folder", "a again"}));
}

// The end of a work looks only at the works that waited for it, so a long
// queue of other documents' works costs nothing more per work. Two works for
// each of 2,000 documents settle in milliseconds; were every waiting work
// checked against all before it at each end, they would take many seconds.
TEST_F(KeyedQueuesTest, ALongQueueOfOtherDocumentsCostsNoMorePerWork) {
    constexpr int DOCUMENTS = 2000;
    SteppedExecutor stepped;
    std::vector<Task<void>> saves;
    const auto began = std::chrono::steady_clock::now();
    for (int round = 0; round < 2; ++round) {
        for (int document = 0; document < DOCUMENTS; ++document) {
            saves.push_back(
                m_queues.post("p/chapter-" + std::to_string(document) + ".md", stepped, [] {}));
        }
    }
    EXPECT_EQ(m_queues.pending("p"), 2u * DOCUMENTS);
    EXPECT_EQ(stepped.run_all(), 2u * DOCUMENTS);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
    EXPECT_EQ(m_queues.pending("p"), 0u);
}

}  // namespace
}  // namespace tolvane
