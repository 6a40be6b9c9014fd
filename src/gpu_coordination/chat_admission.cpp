/*
 * Decides whether a chat reply may start on a host shared with renders, and counts it while it
 * streams. The stream is counted first; a coordinated provider then takes the host's decision
 * slot, reads the pool, and is either refused, or let through after a possible unload of ComfyUI.
 * The slot is held until the stream is marked busy on the pool, so that decisions taking the slot
 * see each other's counts. Guards carry both counts, and dropping them ends the counts.
 */
#include "gpu_coordination/chat_admission.hpp"

#include <limits>
#include <utility>

#include "gpu_coordination/admission.hpp"
#include "gpu_coordination/model_name_match.hpp"
#include "gpu_coordination/provider_lookup.hpp"
#include "gpu_coordination/provider_pool.hpp"
#include "gpu_coordination/refusals.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"

namespace tolvane::gpu_coordination {
namespace {

constexpr std::string_view TARGET = "gpu";

// Reads the cached record only and never probes: a missing or stale record means the send goes
// uncoordinated.
bool speaks_ollama(const GpuCoordinationState& state, const chat::ModelProvider& provider,
                   Clock::Instant now) {
    const auto record = state.capabilities().cached(provider.id);
    return record && record->is_fresh(now) && record->kind == BackendKind::OllamaDialect;
}

// Too little room for the chat model to wake beside what the card holds.
bool card_short(std::uint64_t free_mb, std::optional<std::uint64_t> need_mb,
                std::optional<std::uint64_t> total_mb) {
    if (need_mb) {
        // Saturates, because a wrapped sum would make a huge model look small. With a need of
        // 20000 MB the send wants 22048: 22047 free is short, 22048 is not.
        const std::uint64_t wanted =
            *need_mb > std::numeric_limits<std::uint64_t>::max() - WAKE_MARGIN_MB
                ? std::numeric_limits<std::uint64_t>::max()
                : *need_mb + WAKE_MARGIN_MB;
        return free_mb < wanted;
    }
    // An unknown total never counts as short. With 24576 MB in total, 16384 free means 8192 used,
    // which is not over the threshold, while 16383 free is. A free figure above the total counts
    // as nothing used, where a plain subtraction would wrap.
    return total_mb && (*total_mb > free_mb ? *total_mb - free_mb : 0) > USED_VRAM_THRESHOLD_MB;
}

// The send in its pool's decision, from the slot to admit or refuse.
class ChatDecision {
public:
    // `host` is moved from here, so the key is built from the member instead; that relies on
    // `m_host` being declared before `m_key`.
    ChatDecision(PoolAccess& pools, const chat::ModelProvider& provider, std::string host)
        : m_pools(pools), m_provider(provider), m_host(std::move(host)), m_key(m_host) {}

    KindedResult<std::optional<BusyGuard>> run(std::chrono::milliseconds budget) {
        // Two levels of absence: an empty outer result lets the send go on without a permit, while
        // an empty inner one means the budget ran out with the slot still held, which refuses.
        auto acquired =
            m_pools.acquire_decision_slot_until(m_key, m_pools.clock().monotonic_now() + budget);
        std::optional<SlotPermit> permit;
        if (acquired) {
            if (!*acquired) {
                log::write(log::Level::Info, TARGET,
                           "refusing the send \u2014 the host's admission slot is still held",
                           {{"host", m_host},
                            {"budget_s",
                             std::chrono::duration_cast<std::chrono::seconds>(budget).count()}});
                return refuse();
            }
            permit = std::move(**acquired);
        }
        ChatPoolReading reading =
            read_chat_pool(m_pools.remote_pools(), m_host, m_provider.base_url, m_provider.model);
        // A reading published before the last eviction for a render can still list the model that
        // eviction unloaded. Trusting it would skip both the render check and the wake below. A
        // reading published at the very instant of the eviction is trusted.
        if (const auto evicted = m_pools.stamps(m_key).render_evicted_at) {
            const auto published = reading_published_at(*m_pools.coordination(), m_host);
            if (!published || *published < *evicted) {
                log::write(log::Level::Info, TARGET,
                           "the cached reading predates this app's own eviction \u2014 treating "
                           "the chat model as absent",
                           {{"host", m_host}});
                reading.residency = Residency::No;
            }
        }
        // Only a definite No leads to a refusal or a wake; a resident model needs no new room, and
        // an unknown residency lets the send through.
        if (reading.residency == Residency::No) {
            // Checked before `wake`, so a refused send leaves no wake stamp and unloads nothing
            // from under the running render.
            if (m_pools.busy_kind(m_key).render > 0) {
                log::write(log::Level::Info, TARGET,
                           "refusing the send \u2014 a render is in flight and the model isn't "
                           "loaded",
                           {{"host", m_host}});
                return refuse();
            }
            wake(reading);
        }
        // Marked before the permit is given back; the other way round, a decision could take the
        // slot in between and miss this stream.
        std::optional<BusyGuard> busy = m_pools.mark_busy(m_key, BusyKind::ChatStream);
        permit.reset();
        return busy;
    }

private:
    // The send will wake the chat model; ComfyUI is freed first when the card is short.
    void wake(const ChatPoolReading& reading) {
        // Stamped before the early returns, since the model wakes whether or not ComfyUI is freed.
        // Render admission then disregards chat claims from readings older than this wake.
        m_pools.stamp_chat_wake(m_key);
        if (!reading.comfy_on_host || !reading.vram_free_mb) return;
        const auto need = chat_wake_need(*m_pools.coordination(), m_provider, reading,
                                         m_pools.clock().monotonic_now());
        // An unknown need still goes through the check, which then judges by the VRAM in use.
        if (!card_short(*reading.vram_free_mb, need, reading.vram_total_mb)) return;
        // The window only holds back the unload, never the send; evicting here could make the two
        // sides unload each other in turn.
        if (const auto remaining = m_pools.keep_warm_remaining(m_key, BusyKind::ChatStream)) {
            log::write(log::Level::Info, TARGET,
                       "not freeing ComfyUI inside the keep-warm window \u2014 sending anyway",
                       {{"host", m_host},
                        {"remaining_s",
                         std::chrono::duration_cast<std::chrono::seconds>(*remaining).count()}});
            return;
        }
        log::write(log::Level::Info, TARGET, "freeing ComfyUI's models so the chat model can load",
                   {{"host", m_host},
                    {"free_mb", *reading.vram_free_mb},
                    {"needed_mb", need ? std::to_string(*need) : std::string("null")}});
        // Stamped only when something was unloaded, so that an attempt without effect does not
        // count as an eviction.
        if (evict_co_resident_service(m_pools, m_key, RemoteService::Comfy)) {
            m_pools.stamp_eviction(m_key, BusyKind::ChatStream);
        }
    }

    std::unexpected<Rejection> refuse() {
        // The message and the JSON are taken from `info` before it is moved into the refusal slot,
        // so both tell the user the same thing.
        ChatRefusalInfo info = chat_refusal_info(m_provider.id, m_host);
        Rejection refusal = Rejection::refused(info.message, json::to_text(info));
        m_pools.coordination()->chat_refusal().record(std::move(info),
                                                      m_pools.clock().monotonic_now());
        return std::unexpected(std::move(refusal));
    }

    PoolAccess& m_pools;
    const chat::ModelProvider& m_provider;
    std::string m_host;
    PoolKey m_key;
};

}  // namespace

ChatStreamGuard::ChatStreamGuard(std::shared_ptr<GpuCoordinationState> state,
                                 std::string provider_id)
    : m_state(std::move(state)), m_provider_id(std::move(provider_id)) {
    // Uses the member, as the parameter has already been moved from.
    m_state->chat_streams().begin(m_provider_id);
}

ChatStreamGuard& ChatStreamGuard::operator=(ChatStreamGuard&& other) noexcept {
    if (this != &other) {
        // Ends the count this guard already holds; overwriting it first would leave that stream
        // counted for good.
        finish();
        m_state = std::move(other.m_state);
        m_provider_id = std::move(other.m_provider_id);
    }
    return *this;
}

ChatStreamGuard::~ChatStreamGuard() {
    finish();
}

void ChatStreamGuard::finish() {
    // A moved-from guard has a null state, which is why the defaulted move constructor does not
    // end the count twice.
    if (m_state) m_state->chat_streams().end(m_provider_id);
    m_state.reset();
}

ChatStreamGuard begin_chat_stream(std::shared_ptr<GpuCoordinationState> state,
                                  std::string provider_id) {
    return ChatStreamGuard(std::move(state), std::move(provider_id));
}

std::optional<std::uint64_t> chat_wake_need(const GpuCoordinationState& state,
                                            const chat::ModelProvider& provider,
                                            const ChatPoolReading& reading, Clock::Instant now) {
    // The reading's own figure wins even when the catalogue differs; the catalogue is searched
    // only without it, and its first entry matching the configured model decides.
    if (reading.wake_vram_mb) return reading.wake_vram_mb;
    const auto record = state.capabilities().cached(provider.id);
    if (!record || !record->is_fresh(now)) return std::nullopt;
    for (const auto& [model, size_mb] : record->wake_sizes) {
        if (text_equals(model, provider.model)) return size_mb;
    }
    return std::nullopt;
}

KindedResult<ChatAdmission> admit_chat_send(const std::shared_ptr<PoolAccess>& pools,
                                            const chat::ModelProvider& provider,
                                            std::chrono::milliseconds slot_budget) {
    if (!pools) return ChatAdmission{};
    // Counted before the coordination checks, so that uncoordinated remote sends count too. On a
    // refusal below, `admission` is destroyed and the count ends with it.
    ChatAdmission admission{.stream = begin_chat_stream(pools->coordination(), provider.id)};
    if (!is_coordinated(provider) ||
        !speaks_ollama(*pools->coordination(), provider, pools->clock().monotonic_now())) {
        return admission;
    }
    std::optional<std::string> host = pool_host_for_provider(pools->remote_pools(), provider);
    if (!host) return admission;
    admission.busy = TRY(ChatDecision(*pools, provider, std::move(*host)).run(slot_budget));
    return admission;
}

}  // namespace tolvane::gpu_coordination
