#include "shell/facilities.hpp"

#include <array>
#include <memory>

#include "context/app_context.hpp"
#include "shell/updater.hpp"

namespace tolvane::shell {
namespace {

void set_up_virtual_keyboard(ManagedState& state, const context::AppContext&) {
    state.manage(std::make_shared<VirtualKeyboardState>());
}

void set_up_updater(ManagedState& state, const context::AppContext& context) {
    state.manage(std::make_shared<Updater>(UpdaterSettings::configured(context),
                                           context.package.version.to_string()));
}

constexpr std::array<Facility, 10> FACILITIES = {{
    {"clipboard-manager", nullptr},
    {"opener", nullptr},
    {"fs", nullptr},
    {"dialog", nullptr},
    {"shell", nullptr},
    {"deep-link", nullptr},
    {"virtual-keyboard", &set_up_virtual_keyboard},
    {"window-state", nullptr},
    {"updater", &set_up_updater},
    {"process", nullptr},
}};

}  // namespace

std::span<const Facility> facilities() {
    return FACILITIES;
}

void add_facilities(ManagedState& state, const context::AppContext& context) {
    for (const Facility& facility : FACILITIES) {
        if (facility.set_up != nullptr) facility.set_up(state, context);
    }
}

}  // namespace tolvane::shell
