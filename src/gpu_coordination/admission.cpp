/*
 * Decides whether a render may start on a GPU host that a chat service may share. With
 * coordination off, no host key or no pools, admit_render lets the render through untracked;
 * otherwise one Admission decides under the host's decision slot. It measures headroom, may wait
 * once for an open chat stream and may evict the chat model, and ends in a guard that marks the
 * host busy or in a typed refusal. Unknown figures stay empty instead of turning into 0, and an
 * unknown free figure at the first measurement lets the render go ahead.
 */
#include "gpu_coordination/admission.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "comfy_client/settings_store.hpp"
#include "comfy_client/system_stats.hpp"
#include "gpu_coordination/host_key.hpp"
#include "infra/log.hpp"

namespace tolvane::gpu_coordination {
namespace {

constexpr std::string_view TARGET = "gpu";
constexpr std::string_view MEMORY_TARGET = "memory";

using Figure = std::optional<std::uint64_t>;

// Clamps at the maximum, because a wrapped sum would turn a huge claim or headroom into a tiny
// one.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

// The figures come from separate readings and may not fit together, so 3 minus 5 gives 0 here and
// not a huge unsigned number.
std::uint64_t minus_or_zero(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

std::string figure(Figure value) {
    return value ? std::to_string(*value) : "null";
}

std::string label_of(const PoolKey& key) {
    return key.value_or("local");
}

std::string_view service_name(RemoteService service) {
    return service == RemoteService::Chat ? "remote_chat" : "remote_comfy";
}

// Fractions are cut off, so 1.9 s reads as 1, and a negative span reads as 0.
std::uint64_t whole_seconds(std::chrono::nanoseconds span) {
    return static_cast<std::uint64_t>(
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(span).count()));
}

// Only in these two states is a backend's model list taken as its full claim. Any other state
// makes the claim unknown, not zero.
bool counts_claims(const RemoteStatus& status) {
    return std::holds_alternative<status::Idle>(status) ||
           std::holds_alternative<status::Loaded>(status);
}

// What the coordinated chat backends of the reading hold; absent as soon as
// one of them cannot say.
Figure published_claims(const std::vector<RemotePoolInfo>& pools, const std::string& host) {
    const auto pool = std::ranges::find(pools, host, &RemotePoolInfo::host_key);
    if (pool == pools.end() || pool->stale) return std::nullopt;
    // Empty until a coordinated backend has been counted: a pool without one gives no figure,
    // while a backend in a counted state with no models gives 0.
    Figure claims;
    for (const RemoteBackendInfo& backend : pool->backends) {
        if (backend.kind != BackendKind::OllamaDialect) continue;
        if (!counts_claims(backend.status)) return std::nullopt;
        std::uint64_t sum = 0;
        for (const RemoteModelInfo& model : backend.models) {
            if (!model.size_vram_mb) return std::nullopt;
            sum = saturating_add(sum, *model.size_vram_mb);
        }
        claims = saturating_add(claims.value_or(0), sum);
    }
    return claims;
}

// Uses the published claims only if they are at least as new as the last chat wake. With a wake at
// 100, a reading from 90 or one without a time is discarded, and one from 100 is used. Without
// claims inferred_own_mb() is empty, so reclaimable memory falls back to torch's own total.
Figure chat_claims(PoolAccess& pools, const PoolKey& key, const std::string& host) {
    const Figure claims = published_claims(pools.remote_pools(), host);
    if (!claims) return std::nullopt;
    // A send this application let through to wake the chat model makes an
    // older reading of the chat model's size meaningless.
    const std::optional<Clock::Instant> woken = pools.stamps(key).chat_wake_at;
    if (!woken) return claims;
    const std::optional<Clock::Instant> published =
        reading_published_at(*pools.coordination(), host);
    if (published && *published >= *woken) return claims;
    log::write(log::Level::Info, TARGET,
               "the cached foreign claim predates a send this app admitted to wake the chat model "
               "\u2014 falling back to the conservative headroom floor",
               {{"host", host}, {"claims_mb", *claims}});
    return std::nullopt;
}

// One admission: its pool, its client, its target and the time it started.
class Admission {
public:
    Admission(const RenderAdmissionContext& context, std::string key, std::string_view base_url,
              std::uint64_t min_free_mb)
        : m_pools(*context.pools),
          m_events(*context.events),
          m_park(context.park),
          m_key(std::move(key)),
          m_host(*m_key),
          m_comfy(std::string(base_url), context.timeouts),
          m_min_free_mb(min_free_mb),
          m_start(m_pools.clock().monotonic_now()) {}

    // Makes at most two passes, because m_waited is set before the only step that loops back. The
    // second pass takes the slot, the busy counts and the measurements afresh, since all of them
    // may have changed during the wait.
    std::expected<RenderAdmitted, RenderRefusal> run() {
        for (;;) {
            auto acquired = m_pools.acquire_decision_slot(m_key);
            if (!acquired) {
                log::write(log::Level::Warn, TARGET,
                           "could not take the decision slot \u2014 dispatching uncoordinated",
                           {{"host", m_host}});
                return dispatch(std::nullopt);
            }
            std::optional<SlotPermit> permit(std::move(*acquired));
            // This path measures nothing, so m_min_free_mb is not applied to a render that joins
            // another.
            if (m_pools.busy_kind(m_key).render > 0) {
                log::write(log::Level::Debug, TARGET,
                           "a render is already in flight here \u2014 queueing behind it",
                           {{"host", m_host}});
                return dispatch(std::move(permit));
            }
            const HeadroomEstimate before = admission_estimate(m_pools, m_key, m_comfy);
            if (!before.free_mb) {
                log::write(log::Level::Info, TARGET,
                           "free VRAM unknown \u2014 dispatching without a headroom decision",
                           {{"host", m_host}});
                return dispatch(std::move(permit));
            }
            // effective_mb() has a value whenever free_mb has one, so this dereference depends on
            // the check above.
            if (*before.effective_mb() >= m_min_free_mb) {
                log::write(log::Level::Debug, TARGET, "headroom is sufficient",
                           {{"host", m_host},
                            {"free_mb", figure(before.free_mb)},
                            {"torch_total_mb", figure(before.torch_total_mb)},
                            {"inferred_own_mb", figure(before.inferred_own_mb())},
                            {"chat_claims_mb", figure(before.chat_claims_mb)},
                            {"effective_mb", figure(before.effective_mb())},
                            {"min_free_mb", m_min_free_mb}});
                return dispatch(std::move(permit));
            }
            // A stream that is open again after the one wait does not cause a second; the shortage
            // is then settled with the stream still running.
            if (m_waited || m_pools.busy_kind(m_key).chat_stream == 0) {
                return when_short(before, std::move(permit));
            }
            m_waited = true;
            log::write(log::Level::Info, TARGET,
                       "a chat stream is open here \u2014 waiting for it before evicting anything",
                       {{"host", m_host}, {"effective_mb", figure(before.effective_mb())}});
            // The chat side may decide while this render waits.
            permit.reset();
            const bool resolved = park_render_behind_chat(
                m_host, [this] { return m_pools.busy_kind(m_key).chat_stream; }, m_events,
                m_pools.clock(), m_park);
            // The seconds reported run from the construction of the Admission, so time spent
            // getting the decision slot is included.
            if (!resolved) return refuse(WaitingOnChat{.waited_s = elapsed_s()});
        }
    }

private:
    // Settles a shortage in a fixed order: chat must share the host, the keep-warm window must be
    // over, and only then is the model unloaded and the headroom measured again. The permit is
    // held by value, so the slot stays taken through the eviction and the second measurement and
    // goes back on whichever return is reached.
    std::expected<RenderAdmitted, RenderRefusal> when_short(const HeadroomEstimate& before,
                                                            std::optional<SlotPermit> permit) {
        if (!same_pool_key(m_pools.host_of(RemoteService::Chat), m_key)) {
            log::write(log::Level::Info, TARGET,
                       "short on headroom but no coordinated chat backend shares this host \u2014 "
                       "nothing to evict, so dispatching rather than refusing",
                       {{"host", m_host},
                        {"free_mb", figure(before.free_mb)},
                        {"effective_mb", figure(before.effective_mb())},
                        {"min_free_mb", m_min_free_mb}});
            return dispatch(std::move(permit));
        }
        // Asked before unloading, so a refusal here leaves the chat model in place.
        if (const auto remaining = m_pools.keep_warm_remaining(m_key, BusyKind::Render)) {
            const std::uint64_t remaining_s = whole_seconds(*remaining);
            log::write(log::Level::Info, TARGET,
                       "refusing to evict the chat model inside the keep-warm window",
                       {{"host", m_host}, {"remaining_s", remaining_s}});
            return refuse(KeepWarm{.remaining_s = remaining_s});
        }
        const bool evicted = evict_co_resident_service(m_pools, m_key, RemoteService::Chat);
        // Stamped only when the unload acted; an attempt that did nothing leaves no eviction on
        // record.
        if (evicted) m_pools.stamp_eviction(m_key, BusyKind::Render);
        const HeadroomEstimate after = admission_estimate(m_pools, m_key, m_comfy);
        HeadroomEstimate judged = after;
        // The published claims lag behind an eviction: what the card freed
        // since the first measurement is taken off them.
        if (evicted && before.free_mb && after.free_mb && judged.chat_claims_mb) {
            // Say free memory went from 2000 to 8000 while the published claim still reads 7000:
            // 6000 was freed, so 1000 of the claim remains. On a 24000 card the inferred own share
            // then rises from 9000 to 15000. Left uncorrected, the stale claim would understate
            // what the render can reclaim.
            const std::uint64_t freed = minus_or_zero(*after.free_mb, *before.free_mb);
            judged.chat_claims_mb = minus_or_zero(*judged.chat_claims_mb, freed);
        }
        // Stricter than the first measurement: if the free figure is now unknown, the render is
        // refused, not dispatched.
        if (judged.effective_mb() && *judged.effective_mb() >= m_min_free_mb) {
            log::write(log::Level::Info, TARGET,
                       "coordinated eviction freed enough \u2014 dispatching",
                       {{"host", m_host},
                        {"before_mb", figure(before.effective_mb())},
                        {"after_mb", figure(judged.effective_mb())},
                        {"measured_chat_claims_mb", figure(after.chat_claims_mb)},
                        {"evicted", evicted}});
            return dispatch(std::move(permit));
        }
        log::write(log::Level::Warn, TARGET,
                   "refusing the render \u2014 still short after the eviction",
                   {{"host", m_host},
                    {"before_mb", figure(before.effective_mb())},
                    {"after_free_mb", figure(after.free_mb)},
                    {"after_torch_total_mb", figure(after.torch_total_mb)},
                    {"after_inferred_own_mb", figure(after.inferred_own_mb())},
                    {"after_chat_claims_mb", figure(after.chat_claims_mb)},
                    {"after_reclaimable_mb", figure(after.reclaimable_mb())},
                    {"after_effective_mb", figure(after.effective_mb())},
                    {"judged_effective_mb", figure(judged.effective_mb())},
                    {"min_free_mb", m_min_free_mb},
                    {"evicted", evicted}});
        // Carries the figures as measured after the eviction, not the adjusted claim the decision
        // used, so they can look different from the judged value in the log.
        return refuse(InsufficientVram{.free_mb = after.free_mb,
                                       .reclaimable_mb = after.reclaimable_mb(),
                                       .chat_claims_mb = after.chat_claims_mb,
                                       .needed_mb = m_min_free_mb,
                                       .evicted = evicted});
    }

    // Counted before the permit goes back, so the next decision sees the render.
    std::expected<RenderAdmitted, RenderRefusal> dispatch(std::optional<SlotPermit> permit) {
        // The guard travels to the caller inside the result. The permit may be empty, when no slot
        // was obtained, and resetting it then does nothing.
        RenderAdmitted admitted{.guard = m_pools.mark_busy(m_key, BusyKind::Render)};
        permit.reset();
        return admitted;
    }

    std::expected<RenderAdmitted, RenderRefusal> refuse(RenderRefusalDetail detail) const {
        return std::unexpected(RenderRefusal{.host = m_host, .detail = std::move(detail)});
    }

    std::uint64_t elapsed_s() const {
        return whole_seconds(m_pools.clock().monotonic_now() - m_start);
    }

    PoolAccess& m_pools;
    WaitEvents& m_events;
    ParkTiming m_park;
    // Must stay declared before m_host, whose initialiser reads it; members are initialised in
    // declaration order.
    PoolKey m_key;
    std::string m_host;
    imagegen::comfy::ComfyServer m_comfy;
    std::uint64_t m_min_free_mb;
    Clock::Instant m_start;
    // Set once and never cleared, which limits an admission to one wait.
    bool m_waited = false;
};

}  // namespace

// Used memory that chat does not account for: total 24000, free 10000 and claims 6000 leave 8000.
// If any of the three is unknown there is no estimate, because treating missing claims as 0 would
// credit chat's memory to the render side.
std::optional<std::uint64_t> HeadroomEstimate::inferred_own_mb() const {
    if (!vram_total_mb || !free_mb || !chat_claims_mb) return std::nullopt;
    return minus_or_zero(minus_or_zero(*vram_total_mb, *free_mb), *chat_claims_mb);
}

// Takes the larger of the two estimates and not their sum, as torch's total may already be part of
// the inferred share: 8000 inferred and 9000 from torch give 9000. With no inferred share, torch's
// figure stands alone and may itself be empty.
std::optional<std::uint64_t> HeadroomEstimate::reclaimable_mb() const {
    const Figure own = inferred_own_mb();
    if (!own) return torch_total_mb;
    return std::max(*own, torch_total_mb.value_or(0));
}

// Free memory plus what can be reclaimed, so 10000 and 8000 give 18000. An unknown reclaimable
// part adds 0, which leaves the free figure alone as the lower estimate.
std::optional<std::uint64_t> HeadroomEstimate::effective_mb() const {
    if (!free_mb) return std::nullopt;
    return saturating_add(*free_mb, reclaimable_mb().value_or(0));
}

// Two empty keys compare equal, so two local services count as sharing a pool.
bool same_pool_key(const PoolKey& a, const PoolKey& b) {
    return a == b;
}

std::optional<Clock::Instant> reading_published_at(const GpuCoordinationState& state,
                                                   std::string_view host) {
    return state.published_pools().published_at(host);
}

HeadroomEstimate admission_estimate(PoolAccess& pools, const PoolKey& key,
                                    const imagegen::comfy::ComfyServer& comfy) {
    // The chat claims come from the published reading and the other figures from a fresh request,
    // so the two can be from different moments.
    HeadroomEstimate estimate{.chat_claims_mb = chat_claims(pools, key, label_of(key))};
    // A failed read only leaves the figures unknown; the decision says what that means.
    if (auto stats = imagegen::comfy::fetch_system_stats(comfy)) {
        const imagegen::comfy::ComfyConnectionInfo info =
            imagegen::comfy::parse_system_stats(*stats);
        estimate.free_mb = info.vram_free_mb;
        estimate.vram_total_mb = info.vram_total_mb;
        estimate.torch_total_mb = info.torch_vram_total_mb;
    }
    return estimate;
}

// Returns true only if the unload reports that it acted. The caller stamps the eviction and
// corrects the claims on that answer, so a missing closure or an unload that did nothing must give
// false.
bool evict_co_resident_service(PoolAccess& pools, const PoolKey& key, RemoteService service) {
    const PoolKey registered = pools.host_of(service);
    if (!same_pool_key(registered, key)) {
        log::write(log::Level::Info, TARGET,
                   "not evicting \u2014 that backend is on another host, and pools are per host",
                   {{"host", label_of(key)},
                    {"service", service_name(service)},
                    {"registered_on", label_of(registered)}});
        return false;
    }
    std::optional<EvictionOutcome> outcome = pools.unload(service);
    if (!outcome) {
        log::write(log::Level::Debug, MEMORY_TARGET,
                   "no unload closure registered \u2014 nothing to evict",
                   {{"service", service_name(service)}});
        // Standing in for the missing outcome lets this case share the check and the log entry
        // below.
        outcome = eviction::NoAction{};
    }
    if (acted(*outcome)) return true;
    log::write(log::Level::Info, TARGET, "the eviction did not act",
               {{"host", label_of(key)},
                {"service", service_name(service)},
                {"reason", reason_text(*outcome)}});
    return false;
}

std::expected<RenderAdmitted, RenderRefusal> admit_render(const RenderAdmissionContext& context,
                                                          std::string_view base_url,
                                                          std::uint64_t job_mb) {
    const imagegen::comfy::ComfySettings settings = imagegen::comfy::load_settings(context.app_dir);
    // An admission returned from here or from the next check never went through mark_busy, so
    // later decisions do not count this render.
    if (!settings.coordinate_gpu) return RenderAdmitted{};
    std::optional<std::string> key = host_key(base_url);
    if (!key || !context.pools) return RenderAdmitted{};
    // The larger demand wins: a setting of 4000 and a job of 9000 require 9000, while a small job
    // still has to meet the configured or default floor.
    const std::uint64_t min_free_mb =
        std::max(settings.min_free_before_render_mb.value_or(DEFAULT_HEADROOM_MB), job_mb);
    return Admission(context, std::move(*key), base_url, min_free_mb).run();
}

}  // namespace tolvane::gpu_coordination
