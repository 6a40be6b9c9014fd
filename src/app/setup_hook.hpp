#pragma once
// The set-up hook: runs once on the event-loop thread when the main window
// exists and before any command arrives, and turns the empty application
// into a working one. Steps, in order (those of subsystems not built yet are
// marked where they go in setup_hook.cpp):
//  - give the project store its steps: the narration clean-up when documents
//    go, the context files when settings are saved;
//  - read the crash-report consent (kept for the crash-report client);
//  - register the sqlite-vec extension for every SQLite connection opened
//    afterwards (a failure is logged; the application runs without it);
//  - mount the typed events (managed state MountedEvents) and give the
//    account its "auth-event" emitter and the model download its
//    "model-download-progress" emitter;
//  - the first-launch fullscreen rule on Hyprland;
//  - read the cloud service's address (TOLVANE_API_BASE_URL) and
//    STUDIO_MCP_ENABLED: exactly "true" or "1" enables the tool bridge;
//  - register LlamaBackendHolder, the llama.cpp backend every local model
//    is created under;
//  - register AuthState and start the background token refresh when a
//    token pair is stored, then register DirtyTimestamps; start the tool
//    bridge when enabled (its server goes into the exit targets); register
//    LlmState (announcing on "logit:status") and ShutdownState, then
//    TtsState (announcing on "zarozav:status") and, with the runtime, the
//    zarozav engine's host (its folders, its loader, the blocking pool);
//  - build the one MemoryManager, register the local model's unload action
//    with it, give it the shell handle for "memory:service-changed",
//    register it, then start the memory monitor;
//  - start the local model's start-up check on the async pool (when the
//    runtime is managed), then print "[local_tts] init started" and start
//    the zarozav engine's start-up task (on a thread of its own: it waits
//    for the load).
// The single-instance guard is taken by the shell's launch before any side
// effect of start-up, so the hook does not install it.
//
// Threads: event-loop thread, before the loop runs. Errors: none; every
// failure of a step is logged and the hook goes on.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/shutdown.hpp"
#include "app/startup.hpp"
#include "infra/result.hpp"

namespace tolvane::ipc {
class EventSink;
}

namespace tolvane {
class ManagedState;
}

namespace tolvane::app {

// What the hook needs of the application under construction.
class SetupHost {
public:
    virtual ~SetupHost() = default;
    virtual ManagedState& state() = 0;
    // Carries events to the interface; shared with the emitters.
    virtual std::shared_ptr<ipc::EventSink> events() = 0;
    virtual bool has_main_window() = 0;
    // Asks the window labelled "main" to become fullscreen; the shell's error text.
    virtual TextResult<void> set_main_window_fullscreen() = 0;
};

enum class FullscreenOutcome {
    OptedOut,  // TOLVANE_NO_AUTO_FULLSCREEN is "1" or "true"
    NotHyprland,
    DeferredToSavedState,  // .window-state.json exists
    NoMainWindow,
    Fullscreen,
    Failed,
};

struct SetupOutcome {
    bool crash_reporting = true;
    bool mcp_enabled = false;
    FullscreenOutcome fullscreen = FullscreenOutcome::NotHyprland;
    ExitTargets exit_targets;  // for handle_run_event
};

// The environment variable's value, or nullopt when it is absent or not valid UTF-8.
std::optional<std::string> env_text(const char* name);

// STUDIO_MCP_ENABLED's rule: exactly "true" or "1", byte for byte.
bool mcp_enabled_from(const std::optional<std::string>& value);
// HYPRLAND_INSTANCE_SIGNATURE not empty, or a ":"-separated part of
// XDG_CURRENT_DESKTOP equal to "hyprland" in any ASCII case.
bool is_hyprland(const std::optional<std::string>& instance_signature,
                 const std::optional<std::string>& current_desktop);

// Logs under `studio_lib`: debug "hyprland detected; deferring to saved window
// state", warn "hyprland detected but no `main` window to fullscreen", info
// "hyprland detected; opening fullscreen (first launch)", warn "hyprland
// detected but set_fullscreen failed: {error}".
FullscreenOutcome apply_first_launch_fullscreen(SetupHost& host);

SetupOutcome run_setup_hook(SetupHost& host, TypedCommandRegistry registry);

}  // namespace tolvane::app
