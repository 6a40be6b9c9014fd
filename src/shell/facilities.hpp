#pragma once
// The shell's facilities, in the order the application adds them. The
// interface reaches each under its identifier ("plugin:<identifier>|<name>")
// as far as the access table admits; adding one runs its set-up, which
// registers the state the facility keeps.
//
// Threads: add_facilities() once, on the main thread, while the application
// is built.

#include <span>
#include <string_view>

#include "infra/managed_state.hpp"

namespace tolvane::context {
struct AppContext;
}

namespace tolvane::shell {

struct Facility {
    std::string_view identifier;
    void (*set_up)(ManagedState& state, const context::AppContext& context);  // may be null
};

// The virtual keyboard facility defines no commands; the interface cannot
// call it. Its state only records that the facility was added.
struct VirtualKeyboardState {};

// clipboard-manager, opener, fs, dialog, shell, deep-link, virtual-keyboard,
// window-state, updater, process.
std::span<const Facility> facilities();

void add_facilities(ManagedState& state, const context::AppContext& context);

}  // namespace tolvane::shell
