/*
 * Counts the jobs in flight on a host and works out how long an eviction still holds the other
 * side off. A BusyGuard adds its job when built and removes it once when it ends, sharing the
 * counters so that they outlive the pool record. The keep-warm functions hold no state: they
 * compare the pool's one stamp with the time the caller passes in.
 */
#include "gpu_coordination/host_pool.hpp"

#include <limits>

#include "gpu_coordination/lock_order.hpp"

namespace tolvane::gpu_coordination {
namespace {

std::uint32_t& counter_of(InFlightCounts& counts, BusyKind kind) {
    return kind == BusyKind::Render ? counts.render : counts.chat_stream;
}

}  // namespace

std::optional<BusyKind> busy_of(InFlightCounts counts) {
    if (counts.render > 0) return BusyKind::Render;
    if (counts.chat_stream > 0) return BusyKind::ChatStream;
    return std::nullopt;
}

InFlightCounts InFlight::read() const {
    // Declared before the guard, so it is destroyed after it and the mark covers the whole time
    // the mutex is held.
    const lock_order::InnerLockHeld inner;
    const std::lock_guard guard(m_mutex);
    return m_counts;
}

void InFlight::add(BusyKind kind) {
    const lock_order::InnerLockHeld inner;
    const std::lock_guard guard(m_mutex);
    std::uint32_t& counter = counter_of(m_counts, kind);
    // Wrapping to 0 would show a busy host as idle.
    if (counter < std::numeric_limits<std::uint32_t>::max()) ++counter;
}

void InFlight::remove(BusyKind kind) {
    const lock_order::InnerLockHeld inner;
    const std::lock_guard guard(m_mutex);
    std::uint32_t& counter = counter_of(m_counts, kind);
    if (counter > 0) --counter;
}

BusyGuard::BusyGuard(std::shared_ptr<InFlight> in_flight, BusyKind kind)
    : m_in_flight(std::move(in_flight)), m_kind(kind) {
    // The pointer must not be null here; only a moved-from or finished guard has an empty one.
    m_in_flight->add(m_kind);
}

BusyGuard& BusyGuard::operator=(BusyGuard&& other) noexcept {
    if (this != &other) {
        // Runs before the kind is overwritten, since the old job must be taken off the counter it
        // was added to.
        finish();
        m_in_flight = std::move(other.m_in_flight);
        m_kind = other.m_kind;
    }
    return *this;
}

BusyGuard::~BusyGuard() {
    finish();
}

void BusyGuard::finish() {
    if (auto in_flight = std::move(m_in_flight)) in_flight->remove(m_kind);
}

std::optional<std::chrono::nanoseconds> keep_warm_left(const std::optional<KeepWarmStamp>& stamp,
                                                       Clock::Instant now) {
    if (!stamp) return std::nullopt;
    const auto age = now - stamp->at;
    // An age of exactly 300 s passes and gives zero, which differs from none.
    if (age > KEEP_WARM_WINDOW) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(KEEP_WARM_WINDOW - age);
}

std::optional<std::uint64_t> keep_warm_secs(const std::optional<KeepWarmStamp>& stamp,
                                            Clock::Instant now) {
    auto left = keep_warm_left(stamp, now);
    if (!left) return std::nullopt;
    // At an age of 299.5 s this gives 0, so a 0 means the window is still open, while none means
    // it is over.
    return static_cast<std::uint64_t>(std::chrono::floor<std::chrono::seconds>(*left).count());
}

std::optional<std::chrono::nanoseconds> HostPool::keep_warm_remaining(BusyKind asking,
                                                                      Clock::Instant now) const {
    // 60 s after a render's eviction, a chat that asks gets 240 s and a render gets none.
    if (!keep_warm || keep_warm->side == asking) return std::nullopt;
    return keep_warm_left(keep_warm, now);
}

void HostPool::stamp_eviction(BusyKind side, Clock::Instant now) {
    // There is one stamp for both sides, so this also ends a window the other side had opened.
    keep_warm = KeepWarmStamp{.side = side, .at = now};
    // Kept apart from the stamp, so that a later chat eviction doesn't erase it.
    if (side == BusyKind::Render) render_evicted_at = now;
}

}  // namespace tolvane::gpu_coordination
