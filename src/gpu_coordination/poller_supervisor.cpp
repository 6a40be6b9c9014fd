/*
 * Keeps the running pollers and the registered unload actions in line with the current settings
 * and providers. run() calls tick() periodically; a tick derives the targets, retires pollers
 * whose host is gone, prunes the shared state, reconciles the unload actions and starts pollers
 * for new hosts. Retired pollers are cancelled and parked, and a later tick joins them once they
 * report their end, so a slow exchange does not hold up the supervisor.
 */
#include "gpu_coordination/poller_supervisor.hpp"

#include <algorithm>

#include "comfy_client/settings_store.hpp"
#include "gpu_coordination/chat_eviction.hpp"
#include "gpu_coordination/comfy_eviction.hpp"
#include "infra/log.hpp"
#include "infra/own_thread_executor.hpp"
#include "infra/paths.hpp"

namespace tolvane::gpu_coordination {
namespace {

constexpr std::string_view TARGET = "gpu";

}  // namespace

imagegen::comfy::ComfySettings stored_comfy_settings() {
    return imagegen::comfy::load_settings(paths::app_data_dir());
}

PollerSupervisor::PollerSupervisor(std::shared_ptr<GpuCoordinationState> state,
                                   ProviderSource providers, RemoteUnloadRegistry registry,
                                   SupervisorOptions options)
    : m_state(std::move(state)),
      m_providers(std::move(providers)),
      m_registry(std::move(registry)),
      m_options(std::move(options)) {}

PollerSupervisor::~PollerSupervisor() {
    // All are cancelled before the first join, so they wind down side by side instead of one after
    // another. Parked pollers were cancelled when they were retired. No thread may be left out,
    // since destroying a joinable std::thread ends the program.
    for (auto& [key, poller] : m_pollers) poller.stop.cancel();
    for (auto& [key, poller] : m_pollers) poller.thread.join();
    for (Poller& poller : m_stopping) poller.thread.join();
}

void PollerSupervisor::tick() {
    join_ended();
    const std::vector<PollTarget> targets = coordinated_targets(m_options.settings(), m_providers);

    std::vector<std::string> keys;
    std::optional<std::string> chat_provider;
    for (const PollTarget& target : targets) {
        keys.push_back(target.key);
        if (target.chat && !chat_provider) chat_provider = target.chat->provider_id;
    }
    for (auto entry = m_pollers.begin(); entry != m_pollers.end();) {
        if (std::ranges::find(keys, entry->first) != keys.end()) {
            ++entry;
            continue;
        }
        entry->second.stop.cancel();
        m_stopping.push_back(std::move(entry->second));
        entry = m_pollers.erase(entry);
    }
    m_state->published_pools().retain(keys);
    m_state->capabilities().keep_only(chat_provider);

    const RemoteUnloadKeys unload_keys = remote_unload_keys(targets);
    reconcile_comfy_action(unload_keys.comfy);
    reconcile_chat_action(unload_keys.chat);

    for (const PollTarget& target : targets) {
        if (!m_pollers.contains(target.key)) start_poller(target);
    }
}

void PollerSupervisor::run(const CancellationToken& stop) {
    const WaitableClock& clock = *m_options.poller.clock;
    // The first deadline is now, so the first tick comes without delay; later ones count from the
    // previous deadline, so long ticks do not shift the schedule.
    Clock::Instant next = clock.monotonic_now();
    while (stop.wait_until(next, clock) == WaitEnd::Elapsed) {
        tick();
        // A tick that fell due while this one ran is taken at once.
        next += SUPERVISOR_PERIOD;
    }
}

std::vector<std::string> PollerSupervisor::polled_hosts() const {
    std::vector<std::string> hosts;
    for (const auto& [key, poller] : m_pollers) hosts.push_back(key);
    return hosts;
}

void PollerSupervisor::reconcile_comfy_action(const std::optional<UnloadKey>& key) {
    // An unchanged key, none included, leaves the registry alone, so ticks do not register the
    // same action again.
    if (key == m_comfy_key) return;
    m_comfy_key = key;
    if (!key) {
        m_registry.deregister(RemoteService::Comfy);
        return;
    }
    // The action does not refer to the supervisor: it shares ownership of the state and copies the
    // eviction settings. Clock and executor are raw pointers, so both must live as long as the
    // action may run.
    const ComfyEviction eviction{.base_url = key->target,
                                 .timeouts = m_options.poller.comfy_timeouts};
    const WaitableClock* clock = m_options.poller.clock;
    Executor* executor = m_options.eviction_executor;
    m_registry.register_action(
        RemoteService::Comfy, key->host_key,
        std::make_shared<const std::function<void()>>([state = m_state, eviction, clock, executor] {
            evict_comfy_models(*state, eviction, *clock,
                               executor != nullptr ? *executor : own_thread_executor());
        }));
}

void PollerSupervisor::reconcile_chat_action(const std::optional<UnloadKey>& key) {
    if (key == m_chat_key) return;
    m_chat_key = key;
    if (!key) {
        m_registry.deregister(RemoteService::Chat);
        return;
    }
    // Hands over the provider id and the provider source, not the address or API key that the
    // target carried.
    m_registry.register_action(RemoteService::Chat, key->host_key,
                               chat_eviction_action(m_state, m_providers, key->target,
                                                    {.budget = CHAT_EVICTION_BUDGET,
                                                     .clock = m_options.poller.clock,
                                                     .probe_limits = m_options.poller.chat_limits,
                                                     .unload_limits = m_options.unload_limits,
                                                     .executor = m_options.eviction_executor}));
}

// Expects no poller under this key, which tick() checks: otherwise emplace() would discard the new
// one while its thread is still joinable, and that ends the program.
void PollerSupervisor::start_poller(const PollTarget& target) {
    log::write(log::Level::Info, TARGET, "starting remote GPU status poller",
               {{"host", target.key},
                {"comfy", target.comfy_base_url.has_value()},
                {"chat", target.chat.has_value()}});
    Poller poller{.stop = CancellationToken(),
                  .ended = std::make_shared<std::atomic<bool>>(false),
                  .thread = {}};
    // Works on copies, because the local Poller is moved into the map while the thread may already
    // be running.
    poller.thread = std::thread([target, state = m_state, stop = poller.stop, ended = poller.ended,
                                 options = m_options.poller] {
        run_host_poller(target, state, stop, options);
        // Set last, so a join after seeing it waits only for the thread's final steps.
        ended->store(true);
    });
    m_pollers.emplace(target.key, std::move(poller));
}

void PollerSupervisor::join_ended() {
    std::erase_if(m_stopping, [](Poller& poller) {
        if (!poller.ended->load()) return false;
        // Must come before the removal, which destroys or overwrites the entry's std::thread.
        poller.thread.join();
        return true;
    });
}

// The thread shares ownership of the supervisor, which therefore lives until run() has returned.
// m_stop must be initialised before m_thread, whose lambda copies it.
SupervisorThread::SupervisorThread(std::shared_ptr<PollerSupervisor> supervisor)
    : m_thread([supervisor = std::move(supervisor), stop = m_stop] { supervisor->run(stop); }) {}

SupervisorThread::~SupervisorThread() {
    // Without the cancel the join would not return; a tick in progress is finished first.
    m_stop.cancel();
    m_thread.join();
}

std::shared_ptr<SupervisorThread> supervise_remote_pollers(
    std::shared_ptr<PollerSupervisor> supervisor) {
    return std::make_shared<SupervisorThread>(std::move(supervisor));
}

}  // namespace tolvane::gpu_coordination
