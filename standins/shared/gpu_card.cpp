/*
 * Models a card's memory as numbers under one mutex, without a timer thread. A requested release
 * is only a deadline, which settle applies when read or request_release next runs. settle takes no
 * lock itself, so its callers must hold the mutex.
 */
#include "shared/gpu_card.hpp"

#include <algorithm>

namespace tolvane::standins {

// m_loaded reads m_options because options has been moved from, so m_options must be declared
// first.
GpuCard::GpuCard(GpuCardOptions options)
    : m_options(std::move(options)), m_loaded(m_options.models_loaded) {}

void GpuCard::settle() {
    if (m_release_at && m_options.clock->monotonic_now() >= *m_release_at) {
        m_loaded = false;
        m_release_at.reset();
    }
}

GpuCardReading GpuCard::read() {
    std::lock_guard lock(m_mutex);
    settle();
    const std::uint64_t server = m_loaded ? m_options.model_bytes + m_options.cache_bytes : 0;
    std::uint64_t others = m_options.other_bytes;
    for (const auto& [tenant, bytes] : m_tenant_bytes) others += bytes;
    // The cap keeps the unsigned subtraction below from wrapping: with a total of 24 and 30
    // claimed, 24 count as used and 0 as free.
    const std::uint64_t used = std::min(m_options.total_bytes, server + others);
    return {m_options.name, m_options.total_bytes, m_options.total_bytes - used, server,
            m_loaded ? m_options.cache_bytes : 0};
}

void GpuCard::load_models() {
    std::lock_guard lock(m_mutex);
    m_loaded = true;
    // Loading cancels a pending release; otherwise its deadline would unload the fresh models.
    m_release_at.reset();
}

void GpuCard::request_release() {
    std::lock_guard lock(m_mutex);
    settle();
    // A repeated request keeps the first deadline instead of pushing it back.
    if (m_loaded && !m_release_at) {
        m_release_at = m_options.clock->monotonic_now() + m_options.release_delay;
    }
}

void GpuCard::set_other_bytes(std::uint64_t bytes) {
    std::lock_guard lock(m_mutex);
    m_options.other_bytes = bytes;
}

std::size_t GpuCard::add_tenant() {
    std::lock_guard lock(m_mutex);
    const std::size_t tenant = m_tenant_bytes.size();
    m_tenant_bytes.emplace(tenant, 0);
    return tenant;
}

void GpuCard::set_tenant_bytes(std::size_t tenant, std::uint64_t bytes) {
    std::lock_guard lock(m_mutex);
    m_tenant_bytes[tenant] = bytes;
}

}  // namespace tolvane::standins
