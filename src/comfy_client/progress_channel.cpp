/*
 * Passes progress events from one thread to another through a bounded queue. Both handles share
 * one state block, and its single mutex and condition variable serve both directions: room for the
 * sender, events for the receiver. Each destructor sets its own flag and wakes the other side,
 * which ends a wait that could otherwise last forever.
 */
#include "comfy_client/progress_channel.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace tolvane::imagegen::comfy {
namespace {

// A receive waits on the condition in slices this long at most and reads the
// clock in between, so a clock that runs apart from the steady clock (a test's)
// still ends the wait.
constexpr std::chrono::milliseconds WAIT_SLICE{20};

}  // namespace

// The mutex guards everything here but `capacity`, which never changes. The block lives until both
// handles are gone.
struct ProgressChannelState {
    explicit ProgressChannelState(std::size_t room) : capacity(room) {}

    const std::size_t capacity;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<ProgressEvent> events;
    bool sender_gone = false;
    bool receiver_gone = false;
};

ProgressSender::ProgressSender(std::shared_ptr<ProgressChannelState> state)
    : m_state(std::move(state)) {}

ProgressSender::~ProgressSender() {
    // A moved-from handle has no state, so destroying it does not close the queue.
    if (!m_state) return;
    {
        // The flag changes under the lock so that a receiver between its check and its sleep
        // cannot miss the wake-up.
        const std::lock_guard lock(m_state->mutex);
        m_state->sender_gone = true;
    }
    m_state->changed.notify_all();
}

bool ProgressSender::send(ProgressEvent event) {
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait(
        lock, [&] { return m_state->receiver_gone || m_state->events.size() < m_state->capacity; });
    // Tested after the wait, since a departed receiver also ends it; the event is then discarded.
    if (m_state->receiver_gone) return false;
    m_state->events.push_back(std::move(event));
    lock.unlock();
    m_state->changed.notify_all();
    return true;
}

ProgressReceiver::ProgressReceiver(std::shared_ptr<ProgressChannelState> state)
    : m_state(std::move(state)) {}

ProgressReceiver::~ProgressReceiver() {
    if (!m_state) return;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->receiver_gone = true;
        m_state->events.clear();
    }
    m_state->changed.notify_all();
    // Runs with the mutex released and after a waiting sender has been woken. A moved-from
    // receiver returned above, so the farewell is not run twice.
    if (m_farewell) m_farewell();
}

// A second call replaces the earlier farewell.
void ProgressReceiver::on_drop(std::function<void()> farewell) {
    m_farewell = std::move(farewell);
}

std::size_t ProgressReceiver::pending() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->events.size();
}

ChannelReceive ProgressReceiver::receive_until(Clock::Instant deadline, const Clock& clock) {
    std::unique_lock lock(m_state->mutex);
    for (;;) {
        // Events come before both the closed flag and the deadline, so what was queued is still
        // delivered after the sender has gone or the time has passed.
        if (!m_state->events.empty()) {
            ProgressEvent event = std::move(m_state->events.front());
            m_state->events.pop_front();
            lock.unlock();
            m_state->changed.notify_all();
            return event;
        }
        if (m_state->sender_gone) return ChannelClosed{};
        const Clock::Instant now = clock.monotonic_now();
        if (now >= deadline) return WaitTimedOut{};
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
        // With 3 s left this sleeps at most 20 ms, with 5 ms left at most 5 ms. The loop then
        // checks everything again, so an early wake-up does no harm.
        m_state->changed.wait_for(lock, std::min<std::chrono::nanoseconds>(left, WAIT_SLICE));
    }
}

// `capacity` must be at least 1: with 0 there is never room, and a send would wait until the
// receiver is dropped.
ProgressChannel make_progress_channel(std::size_t capacity) {
    auto state = std::make_shared<ProgressChannelState>(capacity);
    return ProgressChannel{ProgressSender(state), ProgressReceiver(state)};
}

}  // namespace tolvane::imagegen::comfy
