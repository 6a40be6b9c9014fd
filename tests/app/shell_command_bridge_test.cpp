#include "app/shell_command_bridge.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "app/command_tables.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "project/dirty_timestamps.hpp"

namespace tolvane::app {
namespace {

using namespace std::chrono_literals;

class Answers {
public:
    shell::ReplyCallback callback() {
        return [this, alive = m_alive](shell::CommandReply outcome) {
            {
                std::lock_guard lock(m_mutex);
                m_outcomes.push_back(std::move(outcome));
            }
            m_ready.notify_all();
        };
    }
    std::vector<shell::CommandReply> wait_for_one() {
        std::unique_lock lock(m_mutex);
        m_ready.wait_for(lock, 5s, [&] { return !m_outcomes.empty(); });
        return m_outcomes;
    }
    std::vector<shell::CommandReply> now() {
        std::lock_guard lock(m_mutex);
        return m_outcomes;
    }
    // Whether anyone still holds a callback handed out: once none does, no
    // answer can come any more.
    bool callback_held() const { return m_alive.use_count() > 1; }

private:
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<shell::CommandReply> m_outcomes;
};

class ShellCommandBridgeTest : public ::testing::Test {
protected:
    ShellCommandBridgeTest() { m_state.manage(std::make_shared<project::DirtyTimestamps>()); }
    ManagedState m_state;
    Runtime m_runtime{RuntimeOptions{2, 2}};
    Dispatcher m_dispatcher{all_commands(), m_state, m_runtime};
    ShellCommandBridge m_bridge{m_dispatcher};
};

TEST_F(ShellCommandBridgeTest, AnUnknownNameIsLeftToTheShellUnanswered) {
    Answers answers;
    EXPECT_FALSE(m_bridge.handle("no_such_command", "{}", answers.callback()));
    // The dispatcher's refusal was dropped and the callback released before
    // handle() returned, so nothing can answer later.
    EXPECT_FALSE(answers.callback_held());
    EXPECT_TRUE(answers.now().empty());
}

TEST_F(ShellCommandBridgeTest, ASynchronousCommandIsAnsweredOnce) {
    Answers answers;
    EXPECT_TRUE(m_bridge.handle("get_platform", "{}", answers.callback()));
    auto outcomes = answers.now();  // answered before handle() returned
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0].has_value());
    EXPECT_EQ(*outcomes[0], "\"linux\"");
    EXPECT_FALSE(answers.callback_held());  // no second answer can follow
}

TEST_F(ShellCommandBridgeTest, AnAsynchronousCommandIsAnsweredFromTheRuntime) {
    Answers answers;
    EXPECT_TRUE(m_bridge.handle("codec_mlx_check_models", "{}", answers.callback()));
    auto outcomes = answers.wait_for_one();
    ASSERT_EQ(outcomes.size(), 1u);
}

}  // namespace
}  // namespace tolvane::app
