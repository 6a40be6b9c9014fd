#include "shared/gpu_card.hpp"

#include <algorithm>

namespace tolvane::standins {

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
    const std::uint64_t used = std::min(m_options.total_bytes, server + m_options.other_bytes);
    return {m_options.name, m_options.total_bytes, m_options.total_bytes - used, server,
            m_loaded ? m_options.cache_bytes : 0};
}

void GpuCard::load_models() {
    std::lock_guard lock(m_mutex);
    m_loaded = true;
    m_release_at.reset();
}

void GpuCard::request_release() {
    std::lock_guard lock(m_mutex);
    settle();
    if (m_loaded && !m_release_at) {
        m_release_at = m_options.clock->monotonic_now() + m_options.release_delay;
    }
}

void GpuCard::set_other_bytes(std::uint64_t bytes) {
    std::lock_guard lock(m_mutex);
    m_options.other_bytes = bytes;
}

}  // namespace tolvane::standins
