#pragma once
// One GPU host as this application sees it: what only the application itself
// knows about its use of that card. Which of its jobs are in flight there, when
// it last evicted a co-resident model and for which side, the one-permit slot
// that serialises the host's decisions and heavy services, and which heavy
// service is resident. The memory manager keeps one per host key (none for
// the local pool) under its lock; the in-flight counters and the slot are
// shared, so guards and permits outlive the record.
//
// Errors: none; the counters saturate at both ends instead of wrapping.
// Threads: the record is read and changed under the manager's lock; the
// counters have a mutex of their own (an inner lock, see lock_order.hpp).

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "gpu_coordination/decision_slot.hpp"
#include "gpu_coordination/records.hpp"
#include "infra/clock.hpp"

namespace tolvane::gpu_coordination {

// A pool's key: the host key "host:port", or nullopt for the local pool.
using PoolKey = std::optional<std::string>;

// How long a coordinated eviction holds the other side off.
inline constexpr std::chrono::seconds KEEP_WARM_WINDOW{300};

struct InFlightCounts {
    std::uint32_t render = 0;
    std::uint32_t chat_stream = 0;

    friend bool operator==(const InFlightCounts&, const InFlightCounts&) = default;
};

// What a pool shows as busy: a render wins over a chat stream.
std::optional<BusyKind> busy_of(InFlightCounts counts);

// The jobs this application has in flight on one host.
class InFlight {
public:
    InFlightCounts read() const;
    // Both saturate: at 4294967295 upwards, at 0 downwards.
    void add(BusyKind kind);
    void remove(BusyKind kind);

private:
    mutable std::mutex m_mutex;
    InFlightCounts m_counts;
};

// One job counted in flight from construction to destruction. Taking the
// counters' mutex only, it may be dropped anywhere, the manager's lock held
// or not.
class BusyGuard {
public:
    BusyGuard(std::shared_ptr<InFlight> in_flight, BusyKind kind);
    BusyGuard(BusyGuard&& other) noexcept = default;
    BusyGuard& operator=(BusyGuard&& other) noexcept;
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    ~BusyGuard();

    BusyKind kind() const { return m_kind; }

private:
    void finish();

    std::shared_ptr<InFlight> m_in_flight;
    BusyKind m_kind;
};

struct KeepWarmStamp {
    BusyKind side = BusyKind::Render;
    Clock::Instant at;
};

// The time left of the window that `stamp` opened, asked at `now`: none when
// there is no stamp or it is older than the window; zero at exactly its end.
std::optional<std::chrono::nanoseconds> keep_warm_left(const std::optional<KeepWarmStamp>& stamp,
                                                       Clock::Instant now);

// Whole seconds left, the fraction dropped, whichever side stamped.
std::optional<std::uint64_t> keep_warm_secs(const std::optional<KeepWarmStamp>& stamp,
                                            Clock::Instant now);

// The heavy service resident in the pool is the memory manager's to add
// (its services rank above this module).
struct HostPool {
    std::optional<Clock::Instant> render_evicted_at;
    std::optional<Clock::Instant> chat_wake_at;
    std::optional<KeepWarmStamp> keep_warm;
    std::shared_ptr<DecisionSlot> decision_slot = DecisionSlot::create();
    std::shared_ptr<InFlight> in_flight = std::make_shared<InFlight>();

    // The window left for `asking`; none when `asking` made the latest eviction itself.
    std::optional<std::chrono::nanoseconds> keep_warm_remaining(BusyKind asking,
                                                                Clock::Instant now) const;
    // Records an eviction that `side` performed at `now`.
    void stamp_eviction(BusyKind side, Clock::Instant now);
};

}  // namespace tolvane::gpu_coordination
