/*
 * Wires the remote GPU pollers to the memory manager, whose coordination state and clock the
 * supervisor works on. The manager's two remote-service calls are wrapped as callbacks, and each
 * callback translates the service from the pollers' enumeration to the manager's before passing it
 * on.
 */
#include "app/remote_pollers.hpp"

namespace tolvane::app {
namespace {

memory::ServiceId service_of(gpu_coordination::RemoteService service) {
    // Every value other than Chat becomes RemoteComfy, so a new enumerator needs its own case
    // here.
    return service == gpu_coordination::RemoteService::Chat ? memory::ServiceId::RemoteChat
                                                            : memory::ServiceId::RemoteComfy;
}

}  // namespace

gpu_coordination::RemoteUnloadRegistry remote_unload_registry(
    std::shared_ptr<memory::MemoryManager> manager) {
    // Both lambdas hold the shared pointer by value, so the manager lives at least as long as
    // either callback.
    return {.register_action =
                [manager](gpu_coordination::RemoteService service, std::string host_key,
                          gpu_coordination::RemoteUnloadAction action) {
                    manager->register_remote_unload(service_of(service), std::move(host_key),
                                                    std::move(action));
                },
            .deregister =
                [manager](gpu_coordination::RemoteService service) {
                    manager->deregister_remote(service_of(service));
                }};
}

std::shared_ptr<gpu_coordination::SupervisorThread> start_remote_pollers(
    const std::shared_ptr<memory::MemoryManager>& manager,
    gpu_coordination::ProviderSource providers) {
    // The options carry only the clock's address; the manager owns the clock.
    auto supervisor = std::make_shared<gpu_coordination::PollerSupervisor>(
        manager->coordination(), std::move(providers), remote_unload_registry(manager),
        gpu_coordination::SupervisorOptions{.poller = {.clock = &manager->clock()}});
    return gpu_coordination::supervise_remote_pollers(std::move(supervisor));
}

}  // namespace tolvane::app
