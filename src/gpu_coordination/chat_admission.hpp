#pragma once
// Chat-side admission: what the chat send runs before a message goes to a
// remote chat provider, so that a reply does not load the chat model on top
// of a render this application runs on the same card, and so that the chat
// model gets room when ComfyUI's models fill it. The mirror of render
// admission on the same pool, slot, counts and keep-warm window, but never
// parked silently: the send is let through after at most 15 s for the slot
// (and, when the card is short, after ComfyUI was freed), or refused with a
// chat refusal that offers the user to wait for the render.
//
// Every send to a remote provider counts its stream (which the chat-model
// unload reads); only an opted-in Ollama-dialect provider with a fresh probe
// record and a pool takes the slot. Nothing missing ever refuses.
//
// Logs under "gpu" with the field `host`. Threads: any; a send blocks for the
// slot (at most the budget) and ComfyUI's free (at most its 30 s), so run it
// on the send's task.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "chat_records/model_provider.hpp"
#include "gpu_coordination/chat_pool_reading.hpp"
#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/host_pool.hpp"
#include "gpu_coordination/pool_access.hpp"
#include "infra/rejection.hpp"

namespace tolvane::gpu_coordination {

inline constexpr std::chrono::seconds CHAT_SLOT_BUDGET{15};
// Room the chat model needs beyond its own size.
inline constexpr std::uint64_t WAKE_MARGIN_MB = 2048;
// With the model's size unknown, a card using more than this counts as short.
inline constexpr std::uint64_t USED_VRAM_THRESHOLD_MB = 8192;

// One chat reply counted as streaming through its provider while it exists.
class ChatStreamGuard {
public:
    ChatStreamGuard(std::shared_ptr<GpuCoordinationState> state, std::string provider_id);
    ChatStreamGuard(ChatStreamGuard&& other) noexcept = default;
    ChatStreamGuard& operator=(ChatStreamGuard&& other) noexcept;
    ChatStreamGuard(const ChatStreamGuard&) = delete;
    ChatStreamGuard& operator=(const ChatStreamGuard&) = delete;
    ~ChatStreamGuard();

private:
    void finish();

    std::shared_ptr<GpuCoordinationState> m_state;
    std::string m_provider_id;
};

ChatStreamGuard begin_chat_stream(std::shared_ptr<GpuCoordinationState> state,
                                  std::string provider_id);

// The VRAM the chat model claims once awake: the reading's wake size, else
// the wake-size catalogue of the provider's probe record when it is at most
// 300 s old at `now`; none otherwise.
std::optional<std::uint64_t> chat_wake_need(const GpuCoordinationState& state,
                                            const chat::ModelProvider& provider,
                                            const ChatPoolReading& reading, Clock::Instant now);

// What the send holds while the reply streams; dropping it ends both counts.
struct ChatAdmission {
    // Absent without a memory manager.
    std::optional<ChatStreamGuard> stream;
    // The stream counted on its pool; absent when the send is not coordinated.
    std::optional<BusyGuard> busy;
};

// `pools` null: the application has no memory manager and nothing happens.
// Errors: the refusal's sentence, of the kind Refused with the ChatRefusalInfo
// as its record; the same record is already in the chat-refusal slot.
KindedResult<ChatAdmission> admit_chat_send(
    const std::shared_ptr<PoolAccess>& pools, const chat::ModelProvider& provider,
    std::chrono::milliseconds slot_budget = CHAT_SLOT_BUDGET);

}  // namespace tolvane::gpu_coordination
