#pragma once
// The supervisor of the remote GPU status pollers. Every 15 s (the first
// tick at once) it derives the covered hosts, stops the pollers of hosts no
// longer covered, prunes their published readings and the probe records of
// providers no longer coordinated, keeps the remote unload actions of
// `remote_comfy` and `remote_chat` registered while a host offers their
// backend (registered again when the address, provider or host changes,
// removed when none offers it), and starts one poller per newly covered
// host. A running poller keeps the target it started with.
//
// The memory manager sits above this module, so it hands the supervisor its
// registration as a hook (RemoteUnloadRegistry).
//
// Errors: none; log lines under "gpu". Threads: tick() and run() from one
// thread at a time; each poller runs on a thread of its own, which the
// supervisor joins once that poller has stopped, and at the latest when the
// supervisor is destroyed.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comfy_client/records.hpp"
#include "gpu_coordination/coordination_state.hpp"
#include "gpu_coordination/eviction_outcome.hpp"
#include "gpu_coordination/ollama_mgmt.hpp"
#include "gpu_coordination/poll_targets.hpp"
#include "gpu_coordination/poller.hpp"
#include "gpu_coordination/provider_lookup.hpp"
#include "infra/cancellation_token.hpp"
#include "infra/executor.hpp"

namespace tolvane::gpu_coordination {

inline constexpr std::chrono::seconds SUPERVISOR_PERIOD{15};

// Unloads a remote service when called; what the memory manager runs.
using RemoteUnloadAction = std::shared_ptr<const std::function<void()>>;

// The memory manager's registration of remote services, as a hook.
struct RemoteUnloadRegistry {
    // Replaces any earlier action of the service; the host is its pool's key.
    std::function<void(RemoteService, std::string host_key, RemoteUnloadAction)> register_action;
    std::function<void(RemoteService)> deregister;
};

// The ComfyUI settings as stored; read on every tick.
using SettingsSource = std::function<imagegen::comfy::ComfySettings()>;

// comfy_settings.json in the application's data directory.
imagegen::comfy::ComfySettings stored_comfy_settings();

struct SupervisorOptions {
    SettingsSource settings = stored_comfy_settings;
    // Its clock is the supervisor's too, and the unload actions'.
    PollerOptions poller;
    // The chat-model unload's client limits; tests shorten them.
    ClientLimits unload_limits = UNLOAD_LIMITS;
    // Runs the work of the remote unload actions; null: threads of their own.
    Executor* eviction_executor = nullptr;
};

class PollerSupervisor {
public:
    PollerSupervisor(std::shared_ptr<GpuCoordinationState> state, ProviderSource providers,
                     RemoteUnloadRegistry registry, SupervisorOptions options = {});
    // Stops every poller and waits for each to end.
    ~PollerSupervisor();
    PollerSupervisor(const PollerSupervisor&) = delete;
    PollerSupervisor& operator=(const PollerSupervisor&) = delete;

    // One reconciliation.
    void tick();
    // Ticks every SUPERVISOR_PERIOD until `stop` is cancelled.
    void run(const CancellationToken& stop);

    // The hosts that have a poller, in byte order.
    std::vector<std::string> polled_hosts() const;

private:
    struct Poller {
        CancellationToken stop;
        std::shared_ptr<std::atomic<bool>> ended;
        std::thread thread;
    };

    void reconcile_comfy_action(const std::optional<UnloadKey>& key);
    void reconcile_chat_action(const std::optional<UnloadKey>& key);
    void start_poller(const PollTarget& target);
    void join_ended();

    std::shared_ptr<GpuCoordinationState> m_state;
    ProviderSource m_providers;
    RemoteUnloadRegistry m_registry;
    SupervisorOptions m_options;
    std::map<std::string, Poller> m_pollers;
    std::vector<Poller> m_stopping;
    std::optional<UnloadKey> m_comfy_key;
    std::optional<UnloadKey> m_chat_key;
};

// The supervisor on a thread of its own for as long as this handle lives
// (the application keeps it until the process ends).
class SupervisorThread {
public:
    explicit SupervisorThread(std::shared_ptr<PollerSupervisor> supervisor);
    ~SupervisorThread();
    SupervisorThread(const SupervisorThread&) = delete;
    SupervisorThread& operator=(const SupervisorThread&) = delete;

private:
    CancellationToken m_stop;
    std::thread m_thread;
};

std::shared_ptr<SupervisorThread> supervise_remote_pollers(
    std::shared_ptr<PollerSupervisor> supervisor);

}  // namespace tolvane::gpu_coordination
