#include "app/shell_command_bridge.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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

// Stands for the shell's reader of a whole message: notes the thread it ran on
// and turns "message:<arguments>" into the arguments, or refuses.
std::atomic<std::thread::id> g_read_on;
TextResult<void> read_test_message(std::string& message) {
    g_read_on = std::this_thread::get_id();
    constexpr std::string_view HEAD = "message:";
    if (!message.starts_with(HEAD)) return std::unexpected(std::string("malformed message"));
    message.erase(0, HEAD.size());
    return {};
}

shell::CallArguments unread(std::string message) {
    return {std::move(message), &read_test_message};
}

TEST_F(ShellCommandBridgeTest, AnUnknownNameIsLeftToTheShellUnanswered) {
    Answers answers;
    g_read_on = std::thread::id();
    shell::CallArguments arguments = unread("message:{}");
    EXPECT_FALSE(m_bridge.handle("no_such_command", arguments, answers.callback()));
    // Its message stays with the shell, unread.
    EXPECT_EQ(arguments.text, "message:{}");
    EXPECT_EQ(arguments.read, &read_test_message);
    EXPECT_EQ(g_read_on.load(), std::thread::id());
    // The dispatcher's refusal was dropped and the callback released before
    // handle() returned, so nothing can answer later.
    EXPECT_FALSE(answers.callback_held());
    EXPECT_TRUE(answers.now().empty());
}

TEST_F(ShellCommandBridgeTest, ASynchronousCommandIsAnsweredOnce) {
    Answers answers;
    shell::CallArguments arguments{"{}"};
    EXPECT_TRUE(m_bridge.handle("get_platform", arguments, answers.callback()));
    auto outcomes = answers.now();  // answered before handle() returned
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0].has_value());
    EXPECT_EQ(*outcomes[0], "\"linux\"");
    EXPECT_FALSE(answers.callback_held());  // no second answer can follow
}

TEST_F(ShellCommandBridgeTest, AnAsynchronousCommandIsAnsweredFromTheRuntime) {
    Answers answers;
    shell::CallArguments arguments{"{}"};
    EXPECT_TRUE(m_bridge.handle("codec_mlx_check_models", arguments, answers.callback()));
    auto outcomes = answers.wait_for_one();
    ASSERT_EQ(outcomes.size(), 1u);
}

// A message is read where its command runs: a synchronous command's on the
// calling thread, any other's on the runtime's, never on the caller's; a
// message the reader refuses is answered with the refusal.
TEST_F(ShellCommandBridgeTest, AMessageIsReadWhereItsCommandRuns) {
    struct Case {
        std::string command;
        std::string message;
        bool on_caller;
        std::optional<std::string> answer;  // nullopt: any result
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"get_platform", "message:{}", true, "\"linux\"", std::nullopt},
        {"get_platform", "{}", true, std::nullopt, "malformed message"},
        {"codec_mlx_check_models", "message:{}", false, std::nullopt, std::nullopt},
        {"codec_mlx_check_models", "{}", false, std::nullopt, "malformed message"},
        {"get_file_content", R"(message:{"filePath":"a.md","projectId":"none"})", false,
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Answers answers;
        g_read_on = std::thread::id();
        shell::CallArguments arguments = unread(c.message);
        ASSERT_TRUE(m_bridge.handle(c.command, arguments, answers.callback())) << c.command;
        auto outcomes = answers.wait_for_one();
        ASSERT_EQ(outcomes.size(), 1u) << c.command;
        EXPECT_EQ(g_read_on.load() == std::this_thread::get_id(), c.on_caller) << c.command;
        if (c.refusal) {
            ASSERT_FALSE(outcomes[0]) << c.command;
            EXPECT_EQ(outcomes[0].error().message, *c.refusal);
            continue;
        }
        // A command that read its arguments answers on them, not on a refusal of the message.
        if (!outcomes[0]) {
            EXPECT_NE(outcomes[0].error().message, "malformed message");
        }
        if (c.answer) {
            EXPECT_EQ(outcomes[0].value_or(""), *c.answer) << c.command;
        }
    }
}

}  // namespace
}  // namespace tolvane::app
