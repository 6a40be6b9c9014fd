#pragma once
// A memory manager on a machine the test chooses: its RAM figures, a virtual
// clock, the events it sends, and a queue that holds the release steps of
// dropped heavy guards until the test runs them.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "infra/executor.hpp"
#include "infra/waitable_clock.hpp"
#include "memory/manager.hpp"

namespace tolvane::memory::testing {

inline constexpr std::uint64_t GIB = std::uint64_t{1} << 30;
inline constexpr std::uint64_t MIB = std::uint64_t{1} << 20;

class QueueExecutor final : public Executor {
public:
    void post(std::function<void()> work) override {
        const std::lock_guard guard(m_mutex);
        m_queue.push_back(std::move(work));
    }
    std::size_t run_pending() {
        std::deque<std::function<void()>> ready;
        {
            const std::lock_guard guard(m_mutex);
            ready.swap(m_queue);
        }
        for (auto& work : ready) work();
        return ready.size();
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
};

struct SentEvent {
    std::string name;
    std::string payload;
};

class EventLog {
public:
    ShellHandle handle() {
        return [this](std::string_view name, std::string payload) -> TextResult<void> {
            const std::lock_guard guard(m_mutex);
            m_events.push_back({std::string(name), std::move(payload)});
            return {};
        };
    }
    std::vector<std::string> payloads(std::string_view name) const {
        const std::lock_guard guard(m_mutex);
        std::vector<std::string> out;
        for (const SentEvent& event : m_events) {
            if (event.name == name) out.push_back(event.payload);
        }
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<SentEvent> m_events;
};

struct Machine {
    std::atomic<std::uint64_t> total_bytes{32 * GIB};
    std::atomic<std::uint64_t> available_bytes{20 * GIB};

    SystemMemoryReader reader() {
        return [this] { return SystemMemory{total_bytes.load(), available_bytes.load()}; };
    }
};

class MemoryFixture {
public:
    explicit MemoryFixture(std::uint64_t total_bytes = 32 * GIB) {
        machine.total_bytes = total_bytes;
        manager = MemoryManager::create(
            {.memory = machine.reader(), .clock = &clock, .release_executor = &releases});
        manager->set_app_handle(events.handle());
    }

    // An action that only counts its runs.
    UnloadAction counting_action(std::atomic<int>& runs) {
        return std::make_shared<const std::function<void()>>([&runs] { ++runs; });
    }

    // The LLM loaded once and idle again (its guard dropped and the release
    // run), resident, with its unloads counted in `runs`.
    void make_llm_resident(std::atomic<int>& runs) {
        manager->register_unload(ServiceId::Llm, counting_action(runs));
        { auto guard = manager->acquire_heavy(ServiceId::Llm); }
        releases.run_pending();
    }

    std::vector<std::string> service_changes() const {
        return events.payloads(SERVICE_CHANGED_EVENT);
    }

    Machine machine;
    VirtualClock clock;
    QueueExecutor releases;
    EventLog events;
    std::shared_ptr<MemoryManager> manager;
};

}  // namespace tolvane::memory::testing
