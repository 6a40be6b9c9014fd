#pragma once
// A pool's decision slot: a semaphore of one permit that serves waiters first
// come, first served. The permit is owned: it stays valid without any other
// lock, may move to another thread, and goes back when it is destroyed. The
// same slot serialises the admission decisions of a GPU host and keeps one
// heavy local service at a time.
//
// Errors: acquiring a closed slot gives SlotClosed (waiters already queued
// get it too); a bounded wait whose deadline passes first gives nullopt and
// leaves the queue as if it had never asked. Threads: any.

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "infra/waitable_clock.hpp"

namespace tolvane::gpu_coordination {

struct SlotClosed {};

class DecisionSlot;

class SlotPermit {
public:
    SlotPermit(SlotPermit&& other) noexcept = default;
    SlotPermit& operator=(SlotPermit&& other) noexcept;
    SlotPermit(const SlotPermit&) = delete;
    SlotPermit& operator=(const SlotPermit&) = delete;
    ~SlotPermit();

private:
    friend class DecisionSlot;
    explicit SlotPermit(std::shared_ptr<DecisionSlot> slot) : m_slot(std::move(slot)) {}
    void give_back();

    std::shared_ptr<DecisionSlot> m_slot;
};

class DecisionSlot : public std::enable_shared_from_this<DecisionSlot> {
public:
    static std::shared_ptr<DecisionSlot> create();

    // Waits without limit for the permit.
    std::expected<SlotPermit, SlotClosed> acquire();
    // Waits until `deadline` on `clock`; nullopt when it passed first.
    std::expected<std::optional<SlotPermit>, SlotClosed> acquire_until(Clock::Instant deadline,
                                                                       const WaitableClock& clock);
    // Refuses every later acquisition and every queued waiter; a permit out
    // stays valid until it is given back.
    void close();

private:
    DecisionSlot() = default;
    friend class SlotPermit;
    void release();

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::list<std::uint64_t> m_queue;  // the tickets of the waiters, in arrival order
    std::uint64_t m_next_ticket = 0;
    bool m_held = false;
    bool m_closed = false;
};

}  // namespace tolvane::gpu_coordination
