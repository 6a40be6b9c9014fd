#pragma once
// The remote pool readings as the poller publishes them, one per host key,
// each with the instant it was published, and the rule by which a reader
// sees them: a reading older than 75 s is stale, its live figures blanked.
// Staleness is computed when read, so a reading whose poller is gone ages out
// by itself.
//
// Errors: none. Threads: any; the map's lock is an inner lock (see
// lock_order.hpp), held for one map operation at a time.

#include <chrono>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "gpu_coordination/records.hpp"
#include "infra/clock.hpp"

namespace tolvane::gpu_coordination {

inline constexpr std::chrono::seconds POOL_READING_TTL{75};

// The reading of `pool`, published at `published`, as a reader sees it at
// `now`: its age in whole seconds, and when it is older than the limit
// `stale` set, `vramFreeMb` null and every backend `unknown` with no live
// figures and no models. `busy` and `keepWarmSecs` are left as published.
RemotePoolInfo read_published_pool(RemotePoolInfo pool, Clock::Instant published,
                                   Clock::Instant now);

class PublishedPools {
public:
    // Replaces the host's reading.
    void publish(RemotePoolInfo pool, Clock::Instant at);
    // Every reading as of `now`, by host key in byte order.
    std::vector<RemotePoolInfo> read(Clock::Instant now) const;
    // Drops the reading of every host not in `keys`; an empty list drops them all.
    void retain(const std::vector<std::string>& keys);
    // When the host's current reading was published; none when it has none.
    std::optional<Clock::Instant> published_at(std::string_view host_key) const;

private:
    struct Published {
        RemotePoolInfo pool;
        Clock::Instant at;
    };
    mutable std::shared_mutex m_mutex;
    std::map<std::string, Published, std::less<>> m_pools;
};

}  // namespace tolvane::gpu_coordination
