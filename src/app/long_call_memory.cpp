/*
 * Wraps a responder so that answering a call, by result or by rejection, also posts a heap
 * give-back to the pool.
 */
#include "app/long_call_memory.hpp"

#include <atomic>
#include <memory>
#include <utility>

#include "infra/large_blocks.hpp"

namespace tolvane::app {
namespace {

// A give-back is posted and has not begun.
std::atomic<bool> g_give_back_waiting = false;

void give_back_later(Executor& pool) {
    // exchange sets the flag and returns its old value in one step, so of several threads
    // answering at once only one sees false and posts.
    if (g_give_back_waiting.exchange(true)) return;
    pool.post([] {
        // What is freed from here on waits for the next one.
        g_give_back_waiting = false;
        give_back_freed_memory();
    });
}

class GivingBackChannel final : public command::ReplyChannel {
public:
    GivingBackChannel(command::Responder responder, Executor& pool)
        : m_responder(std::move(responder)), m_pool(pool) {}
    void resolve(std::string json_text) override {
        // The answer goes out first, so the caller does not wait for the give-back to be queued.
        m_responder.resolve(std::move(json_text));
        give_back_later(m_pool);
    }
    void reject(Rejection rejection) override {
        m_responder.reject(std::move(rejection));
        give_back_later(m_pool);
    }

private:
    command::Responder m_responder;
    Executor& m_pool;
};

}  // namespace

bool is_long_call(std::string_view arguments) {
    // A message of exactly LARGE_BLOCK_BYTES already counts as long.
    return arguments.size() >= LARGE_BLOCK_BYTES;
}

command::Responder giving_back_once_answered(command::Responder responder, Executor& pool) {
    return command::Responder(std::make_unique<GivingBackChannel>(std::move(responder), pool));
}

}  // namespace tolvane::app
