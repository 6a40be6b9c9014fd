#pragma once
// What a generation run reaches beyond its input: the runtime it renders and
// decodes on, the managed state GPU admission is registered with, the account
// the cloud route signs its requests with, and the clocks and limits a test
// shortens. The set-up hook registers one for the application; the commands
// and the tool bridge's starters take it by type. Every reference (and the
// gate, when one is set) must outlive the runs that use it.

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "comfy_render/render_run.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane::imagegen {

namespace figcount {
class FigureGate;
}

struct GenerationServices {
    Runtime& runtime;
    // Where the render run finds GPU admission (comfy::run_with_admission).
    const ManagedState& app;
    auth::AuthState& auth;
    // The application directory (ComfyUI settings, detector models) and the
    // cloud route's account files.
    auth::AccountPlaces places;
    // Times the figure count's limit.
    const WaitableClock& clock;
    comfy::RenderOptions render;
    // The gate the figure counts run on, with its detector table; null: the
    // process's gate on the pinned table. Tests set a gate of tiny detectors.
    figcount::FigureGate* figure_gate = nullptr;
};

// The services' figure gate, else the process's. Threads: any.
figcount::FigureGate& figure_gate(const GenerationServices& services);

// Whether the files of that gate's table are installed in the application's
// model folder: the plans ask the gate that will count. Threads: any;
// blocking metadata reads.
bool figure_models_installed(const GenerationServices& services);

}  // namespace tolvane::imagegen
