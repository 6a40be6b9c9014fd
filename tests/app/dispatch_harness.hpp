/*
 * Runs commands through a real dispatcher and turns each answer into a value a test can inspect. A
 * dispatch hands the command a responder whose channel writes into a record shared with the
 * caller's pending reply, under one mutex and condition variable. The answer may therefore arrive
 * on another thread, before or after the caller begins to wait. Environment variables point the
 * data directories at temporary folders for as long as the harness lives.
 */
#pragma once
// A dispatcher over a temporary data directory, with replies recorded.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/command_tables.hpp"
#include "app/dispatcher.hpp"
#include "command/command_request.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "project/dirty_timestamps.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::app::testing {
using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;

struct Reply {
    bool ok = false;
    std::string text;               // the JSON text, or the rejection message
    std::optional<ErrorKind> kind;  // the rejection's kind, when it has one
    // Stays 0 until an answer arrives, so it doubles as the waiters' condition; a value above 1
    // shows a command that answered twice.
    int count = 0;
};

class RecordingChannel final : public command::ReplyChannel {
public:
    // Shares ownership of all three, so an answer that comes after the caller dropped its pending
    // reply still has somewhere to write.
    explicit RecordingChannel(std::shared_ptr<Reply> reply, std::shared_ptr<std::mutex> mutex,
                              std::shared_ptr<std::condition_variable> ready)
        : m_reply(std::move(reply)), m_mutex(std::move(mutex)), m_ready(std::move(ready)) {}
    void resolve(std::string json_text) override { record(true, std::move(json_text), {}); }
    void reject(Rejection rejection) override {
        record(false, std::move(rejection.message), rejection.kind);
    }

private:
    void record(bool ok, std::string text, std::optional<ErrorKind> kind) {
        {
            std::lock_guard lock(*m_mutex);
            m_reply->ok = ok;
            m_reply->text = std::move(text);
            m_reply->kind = kind;
            ++m_reply->count;
        }
        m_ready->notify_all();
    }
    std::shared_ptr<Reply> m_reply;
    std::shared_ptr<std::mutex> m_mutex;
    std::shared_ptr<std::condition_variable> m_ready;
};

// The reply of a dispatched call, which an asynchronous command gives later.
class PendingReply {
public:
    command::Responder responder() {
        return command::Responder(std::make_unique<RecordingChannel>(m_reply, m_mutex, m_ready));
    }
    bool answered() const {
        std::lock_guard lock(*m_mutex);
        return m_reply->count > 0;
    }
    Reply wait() const {
        std::unique_lock lock(*m_mutex);
        // The predicate makes an answer given before the wait return at once; with no answer at
        // all this blocks without limit.
        m_ready->wait(lock, [&] { return m_reply->count > 0; });
        return *m_reply;
    }
    // The reply, if it comes within `timeout`.
    std::optional<Reply> wait_for(std::chrono::milliseconds timeout) const {
        std::unique_lock lock(*m_mutex);
        if (!m_ready->wait_for(lock, timeout, [&] { return m_reply->count > 0; }))
            return std::nullopt;
        return *m_reply;
    }

private:
    // Held by pointer so that copies of a pending reply, such as those kept in a vector, see the
    // same answer.
    std::shared_ptr<Reply> m_reply = std::make_shared<Reply>();
    std::shared_ptr<std::mutex> m_mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::condition_variable> m_ready = std::make_shared<std::condition_variable>();
};

class DispatchHarness {
public:
    DispatchHarness() {
        m_state.manage(std::make_shared<project::DirtyTimestamps>());
        // The harness owns the runtime as a member, so the deleter does nothing; a default one
        // would delete an object not allocated with new.
        m_state.manage(std::shared_ptr<Runtime>(&m_runtime, [](Runtime*) {}));
    }

    // Dispatches and returns at once; a synchronous command has answered by then.
    PendingReply start(const std::string& name, const std::string& arguments,
                       bool* handled = nullptr) {
        PendingReply pending;
        bool result =
            m_dispatcher.dispatch(command::CommandRequest{name, arguments, pending.responder()});
        if (handled != nullptr) *handled = result;
        return pending;
    }

    // Dispatches and waits for the one reply (asynchronous commands included).
    Reply call(const std::string& name, const std::string& arguments, bool* handled = nullptr) {
        return start(name, arguments, handled).wait();
    }

    const TempDir& data() const { return m_data; }
    ManagedState& state() { return m_state; }
    Runtime& runtime() { return m_runtime; }

private:
    // Declaration order matters from here on: the folders exist before the variables naming them,
    // and the dispatcher and runtime are destroyed before the state and folders.
    TempDir m_data;
    TempDir m_app;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    ScopedEnv m_xdg{"XDG_DATA_HOME", m_app.path().string()};
    ManagedState m_state;
    // Tests occupy a whole pool by holding two workers, async or blocking, so their loops must
    // change with these sizes.
    Runtime m_runtime{RuntimeOptions{2, 2}};
    Dispatcher m_dispatcher{all_commands(), m_state, m_runtime};
};

}  // namespace tolvane::app::testing
