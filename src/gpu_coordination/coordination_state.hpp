#pragma once
// The in-memory state that GPU coordination keeps beside the memory manager,
// shared by reference count between the manager, the pollers and the unload
// actions: the probe records of the chat providers, the published pool
// readings, the outcome each remote unload action reported, the change
// counter that tells the pollers something changed what a host holds, the
// refusal inboxes and the wait-cancel counters. Nothing of it is persisted.
//
// Errors: none. Threads: any; each member has its own lock, held for one
// operation at a time, never across a request or a wait.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "gpu_coordination/capability_registry.hpp"
#include "gpu_coordination/chat_stream_counts.hpp"
#include "gpu_coordination/eviction_outcome.hpp"
#include "gpu_coordination/published_pools.hpp"
#include "gpu_coordination/refusal_inbox.hpp"
#include "gpu_coordination/wait_cancel.hpp"

namespace tolvane::gpu_coordination {

class GpuCoordinationState {
public:
    CapabilityRegistry& capabilities() { return m_capabilities; }
    const CapabilityRegistry& capabilities() const { return m_capabilities; }

    PublishedPools& published_pools() { return m_published; }
    const PublishedPools& published_pools() const { return m_published; }

    // Replaces what `service`'s action reported last.
    void record_eviction_outcome(RemoteService service, EvictionOutcome outcome);
    // Removes and returns the service's outcome; none when none was recorded.
    std::optional<EvictionOutcome> take_eviction_outcome(RemoteService service);

    // Starts at 0; every change to what a host holds adds 1.
    std::uint64_t change_counter() const { return m_changes.load(); }
    void note_change() { m_changes.fetch_add(1); }

    RenderRefusalInbox& render_refusals() { return m_render_refusals; }
    ChatRefusalSlot& chat_refusal() { return m_chat_refusal; }
    WaitCancels& wait_cancels() { return m_wait_cancels; }

private:
    CapabilityRegistry m_capabilities;
    PublishedPools m_published;
    std::mutex m_outcomes_mutex;
    std::map<RemoteService, EvictionOutcome> m_outcomes;
    std::atomic<std::uint64_t> m_changes{0};
    RenderRefusalInbox m_render_refusals;
    ChatRefusalSlot m_chat_refusal;
    WaitCancels m_wait_cancels;

public:
    // The chat replies streaming through each provider.
    ChatStreamCounts& chat_streams() { return m_chat_streams; }
    const ChatStreamCounts& chat_streams() const { return m_chat_streams; }

private:
    ChatStreamCounts m_chat_streams;
};

}  // namespace tolvane::gpu_coordination
