#pragma once
// The set-up hook: runs once on the event-loop thread when the main window
// exists and before any command arrives, and turns the empty application
// into a working one by running the modules' set-up steps in their order
// (setup_steps.hpp lists them). Besides the managed state, it hands the
// program what the exit handling acts on.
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

// HYPRLAND_INSTANCE_SIGNATURE not empty, or a ":"-separated part of
// XDG_CURRENT_DESKTOP equal to "hyprland" in any ASCII case.
bool is_hyprland(const std::optional<std::string>& instance_signature,
                 const std::optional<std::string>& current_desktop);

// Logs under `studio_lib`: debug "hyprland detected; deferring to saved window
// state", warn "hyprland detected but no `main` window to fullscreen", info
// "hyprland detected; opening fullscreen (first launch)", warn "hyprland
// detected but set_fullscreen failed: {error}".
FullscreenOutcome apply_first_launch_fullscreen(SetupHost& host);

// Runs every step of setup_steps() in order. Where the host's state holds no
// `Runtime` (a test running the hook on its own) the steps that need the
// runtime's pools are left out.
SetupOutcome run_setup_hook(SetupHost& host, TypedCommandRegistry registry);

}  // namespace tolvane::app
