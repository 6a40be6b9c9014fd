/*
 * Keeps the latest reading of each host in one map and applies the staleness rule on the way out.
 * Publishing stores the record with its instant, and reading passes a copy of each entry through
 * the rule, so blanking never touches the stored figures. Publishing and pruning lock exclusively,
 * while lookups share the lock.
 */
#include "gpu_coordination/published_pools.hpp"

#include <algorithm>
#include <mutex>

#include "gpu_coordination/lock_order.hpp"

namespace tolvane::gpu_coordination {

RemotePoolInfo read_published_pool(RemotePoolInfo pool, Clock::Instant published,
                                   Clock::Instant now) {
    const auto age = now - published;
    // A `now` taken before the publish gives a negative age, which the clamp turns into 0 instead
    // of a huge unsigned number.
    pool.age_secs = static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, std::chrono::floor<std::chrono::seconds>(age).count()));
    // Compares the unrounded age: at 75.4 s `age_secs` reads 75 and the pool is already stale,
    // while at exactly 75 s it is still fresh.
    pool.stale = age > POOL_READING_TTL;
    if (!pool.stale) return pool;
    pool.vram_free_mb.reset();
    for (RemoteBackendInfo& backend : pool.backends) {
        backend.status = status::Unknown{};
        backend.measured_mb.reset();
        backend.torch_vram_total_mb.reset();
        backend.models.clear();
    }
    return pool;
}

void PublishedPools::publish(RemotePoolInfo pool, Clock::Instant at) {
    const lock_order::InnerLockHeld inner;
    const std::unique_lock guard(m_mutex);
    // The key is copied out first because the next line moves `pool`, and argument evaluation
    // order is unspecified.
    std::string key = pool.host_key;
    m_pools.insert_or_assign(std::move(key), Published{.pool = std::move(pool), .at = at});
}

std::vector<RemotePoolInfo> PublishedPools::read(Clock::Instant now) const {
    const lock_order::InnerLockHeld inner;
    const std::shared_lock guard(m_mutex);
    std::vector<RemotePoolInfo> pools;
    pools.reserve(m_pools.size());
    for (const auto& [key, published] : m_pools) {
        pools.push_back(read_published_pool(published.pool, published.at, now));
    }
    return pools;
}

void PublishedPools::retain(const std::vector<std::string>& keys) {
    const lock_order::InnerLockHeld inner;
    const std::unique_lock guard(m_mutex);
    std::erase_if(m_pools, [&](const auto& entry) {
        return std::ranges::find(keys, entry.first) == keys.end();
    });
}

std::optional<Clock::Instant> PublishedPools::published_at(std::string_view host_key) const {
    const lock_order::InnerLockHeld inner;
    const std::shared_lock guard(m_mutex);
    const auto found = m_pools.find(host_key);
    if (found == m_pools.end()) return std::nullopt;
    return found->second.at;
}

}  // namespace tolvane::gpu_coordination
