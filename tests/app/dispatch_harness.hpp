#pragma once
// A dispatcher over a temporary data directory, with replies recorded.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/command_tables.hpp"
#include "app/dispatcher.hpp"
#include "command/command_request.hpp"
#include "command/managed_state.hpp"
#include "infra/runtime.hpp"
#include "project/dirty_timestamps.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::app::testing {
using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;

struct Reply {
    bool ok = false;
    std::string text;  // the JSON text, or the rejection message
    int count = 0;
};

class RecordingChannel final : public command::ReplyChannel {
public:
    explicit RecordingChannel(std::shared_ptr<Reply> reply, std::shared_ptr<std::mutex> mutex,
                              std::shared_ptr<std::condition_variable> ready)
        : m_reply(std::move(reply)), m_mutex(std::move(mutex)), m_ready(std::move(ready)) {}
    void resolve(std::string json_text) override { record(true, std::move(json_text)); }
    void reject(std::string message) override { record(false, std::move(message)); }

private:
    void record(bool ok, std::string text) {
        {
            std::lock_guard lock(*m_mutex);
            m_reply->ok = ok;
            m_reply->text = std::move(text);
            ++m_reply->count;
        }
        m_ready->notify_all();
    }
    std::shared_ptr<Reply> m_reply;
    std::shared_ptr<std::mutex> m_mutex;
    std::shared_ptr<std::condition_variable> m_ready;
};

class DispatchHarness {
public:
    DispatchHarness() { m_state.manage(std::make_shared<project::DirtyTimestamps>()); }

    // Dispatches and waits for the one reply (asynchronous commands included).
    Reply call(const std::string& name, const std::string& arguments, bool* handled = nullptr) {
        auto reply = std::make_shared<Reply>();
        auto mutex = std::make_shared<std::mutex>();
        auto ready = std::make_shared<std::condition_variable>();
        command::CommandRequest request{
            name, arguments,
            command::Responder(std::make_unique<RecordingChannel>(reply, mutex, ready))};
        bool result = m_dispatcher.dispatch(std::move(request));
        if (handled != nullptr) *handled = result;
        std::unique_lock lock(*mutex);
        ready->wait(lock, [&] { return reply->count > 0; });
        return *reply;
    }

    const TempDir& data() const { return m_data; }
    command::ManagedState& state() { return m_state; }

private:
    TempDir m_data;
    TempDir m_app;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    ScopedEnv m_xdg{"XDG_DATA_HOME", m_app.path().string()};
    command::ManagedState m_state;
    Runtime m_runtime{RuntimeOptions{2, 2}};
    Dispatcher m_dispatcher{all_commands(), m_state, m_runtime};
};

}  // namespace tolvane::app::testing
