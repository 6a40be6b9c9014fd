#pragma once
// Render admission: whether a ComfyUI render may be queued now on a GPU host
// that the instance may share with the coordinated chat endpoint. The line of
// decisions, on the pool's decision slot: a render behind another render of
// this application goes at once (ComfyUI queues it); otherwise the headroom
// (free VRAM plus what ComfyUI can reclaim by itself) is measured against the
// target; when short, a chat reply this application streams on the host is
// waited for first (never cut off for a render), then the chat model is
// evicted unless the chat side freed ComfyUI for it inside the keep-warm
// window. A dispatched render is counted on the pool until its guard drops.
//
// Admission never refuses for lack of information: a missing setting, host
// key, manager, VRAM or model reading lets the render through. It refuses
// only a measured shortfall after an eviction, an open keep-warm window, or
// a chat reply still streaming when the 120 s park ran out.
//
// Logs under "gpu" with the field `host`. Threads: any; an admission blocks
// for its slot, its requests (at most 5 s each), the eviction's budget and
// the park, so it runs on the render's task. Locks are taken for single steps.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "comfy_client/comfy_server.hpp"
#include "gpu_coordination/contention.hpp"
#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/host_pool.hpp"
#include "gpu_coordination/pool_access.hpp"
#include "gpu_coordination/refusals.hpp"
#include "gpu_coordination/wait_events.hpp"

namespace tolvane::gpu_coordination {

// The headroom a render asks for when the settings name none.
inline constexpr std::uint64_t DEFAULT_HEADROOM_MB = 32768;

// One measurement of a pool, in whole MB; absent is unknown, never 0.
struct HeadroomEstimate {
    // Free VRAM of the instance's first device (every process counted).
    std::optional<std::uint64_t> free_mb;
    std::optional<std::uint64_t> vram_total_mb;
    // The slice ComfyUI's own allocator holds: what a render can page out.
    std::optional<std::uint64_t> torch_total_mb;
    // What the coordinated chat backend's models hold on the host.
    std::optional<std::uint64_t> chat_claims_mb;

    // What the card holds that is neither free nor the chat model's.
    std::optional<std::uint64_t> inferred_own_mb() const;
    // With the chat claims unknown, only what the allocator reports.
    std::optional<std::uint64_t> reclaimable_mb() const;
    // Free plus reclaimable, saturating; absent when free is.
    std::optional<std::uint64_t> effective_mb() const;

    friend bool operator==(const HeadroomEstimate&, const HeadroomEstimate&) = default;
};

// Both absent, or both present with the same bytes.
bool same_pool_key(const PoolKey& a, const PoolKey& b);

// When the host's current reading was published; absent when it has none.
std::optional<Clock::Instant> reading_published_at(const GpuCoordinationState& state,
                                                   std::string_view host);

// The chat claims from the published reading (absent when it is missing,
// stale, not idle or loaded, or lists a model without a VRAM figure, and
// when it predates a chat wake this application admitted), and the three
// VRAM figures from the instance's /system_stats (absent on any failure).
HeadroomEstimate admission_estimate(PoolAccess& pools, const PoolKey& key,
                                    const imagegen::comfy::ComfyServer& comfy);

// Unloads `service` through the manager when it is registered for `key`'s
// host and has an action; true when that unload acted. Never stamps: the
// caller does when it acted.
bool evict_co_resident_service(PoolAccess& pools, const PoolKey& key, RemoteService service);

struct RenderAdmissionContext {
    // Where comfy_settings.json is read from, afresh for every admission.
    std::filesystem::path app_dir;
    // The memory manager's pools; null: the application has no manager.
    std::shared_ptr<PoolAccess> pools;
    // Where the render-behind-chat park is announced.
    std::shared_ptr<WaitEvents> events;
    // The request limit of each admission's client; the /system_stats read has its own.
    imagegen::comfy::ServerTimeouts timeouts;
    ParkTiming park = RENDER_PARK;
};

struct RenderAdmitted {
    // Counts the render on its pool until dropped; absent when coordination
    // did not apply (off, no host key, no manager).
    std::optional<BusyGuard> guard;
};

// `job_mb`: the render's own headroom figure (90112 for a clip, 0 for a still).
std::expected<RenderAdmitted, RenderRefusal> admit_render(const RenderAdmissionContext& context,
                                                          std::string_view base_url,
                                                          std::uint64_t job_mb);

}  // namespace tolvane::gpu_coordination
