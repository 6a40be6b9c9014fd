#pragma once
// The set-up hook's steps, in the order they run: each names its module and
// what it does, and calls the module's own set-up (its managed state, the
// hooks and emitters it connects, the background work it starts, and what
// it gives the shutdown). The order is the contract between the modules:
// a step reads only what earlier steps registered.
//
// A step marked `StepRuns::WithRuntime` runs on the runtime's pools; the hook
// leaves those out where a test runs it without a runtime (see
// run_setup_hook), so nothing can load there.
//
// Threads: the set-up hook's. Errors: none; a step logs its own failures.

#include <memory>
#include <span>
#include <string_view>

#include "app/setup_hook.hpp"
#include "infra/event_sender.hpp"

namespace tolvane {
class Runtime;
}

namespace tolvane::memory {
class MemoryManager;
}

namespace tolvane::app {

struct MountedEvents;
class AppBridgeHost;

// What the steps hand on to later ones besides the managed state.
struct SetupContext {
    SetupHost& host;
    ManagedState& state;
    TypedCommandRegistry registry;
    // The managed runtime; null where a test runs the hook without one.
    Runtime* runtime = nullptr;
    SetupOutcome outcome;
    std::shared_ptr<MountedEvents> events;
    // Events by name to the interface, once the typed events are mounted.
    EventSender send;
    std::shared_ptr<memory::MemoryManager> memory;
    // Null while the tool bridge is off.
    std::shared_ptr<AppBridgeHost> bridge_host;
};

enum class StepRuns { Always, WithRuntime };

struct SetupStep {
    std::string_view name;
    StepRuns runs;
    void (*run)(SetupContext& context);
};

std::span<const SetupStep> setup_steps();

}  // namespace tolvane::app
