#pragma once
// A simulated graphics card as the stand-ins report it: its size, the slice
// the image server's own allocator holds (the models it keeps loaded plus the
// cached part that is free inside that slice) and what other tenants of the
// card hold. A release of the server's models lands `release_delay` after it
// was asked for, read on the injected clock, as a server that collects its
// memory on its own schedule does; loading the models again (a job) cancels a
// release still pending. Other stand-ins on the same card (a chat host) are
// tenants whose share they change as they load and drop their own models.
//
// Threads: any; every member takes the card's lock. `clock` must outlive it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "infra/clock.hpp"

namespace tolvane::standins {

inline constexpr std::uint64_t GIB = 1024ull * 1024 * 1024;

struct GpuCardOptions {
    std::string name = "cuda:0 Simulated GPU 24GB : cudaMallocAsync";
    std::uint64_t total_bytes = 24 * GIB;
    std::uint64_t model_bytes = 9 * GIB;  // what a job loads and a release drops
    std::uint64_t cache_bytes = 1 * GIB;  // reserved by the server's allocator, unused
    std::uint64_t other_bytes = 2 * GIB;  // other processes on the card
    bool models_loaded = true;            // at start
    std::chrono::milliseconds release_delay{3000};
    const Clock* clock = &system_clock();
};

// One reading, in bytes, named as a stats answer names them.
struct GpuCardReading {
    std::string name;
    std::uint64_t vram_total = 0;
    std::uint64_t vram_free = 0;
    std::uint64_t torch_vram_total = 0;
    std::uint64_t torch_vram_free = 0;
};

class GpuCard {
public:
    explicit GpuCard(GpuCardOptions options = {});

    GpuCardReading read();
    void load_models();
    void request_release();
    void set_other_bytes(std::uint64_t bytes);

    // A new tenant holding nothing yet; its handle names it in set_tenant_bytes.
    std::size_t add_tenant();
    void set_tenant_bytes(std::size_t tenant, std::uint64_t bytes);

private:
    void settle();  // applies a release whose time has come

    std::mutex m_mutex;
    GpuCardOptions m_options;
    bool m_loaded;
    std::optional<Clock::Instant> m_release_at;
    std::map<std::size_t, std::uint64_t> m_tenant_bytes;
};

}  // namespace tolvane::standins
