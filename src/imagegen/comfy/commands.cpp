// The ComfyUI client's command table. Each body resolves the application
// directory afresh: nothing of the settings is cached between calls.

#include "imagegen/comfy/commands.hpp"

#include "command/routed.hpp"
#include "imagegen/comfy/connection_test.hpp"
#include "imagegen/comfy/instance_interrupt.hpp"
#include "imagegen/comfy/settings_store.hpp"
#include "infra/paths.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using command::Mode;
using command::routed;

// Declared fallible for the interface, though loading never fails.
TextResult<ComfySettings> comfy_get_settings() {
    return load_settings(paths::app_data_dir());
}

TextResult<ComfySettings> comfy_save_settings(const ComfySettings& settings) {
    return save_settings(paths::app_data_dir(), settings);
}

// Declared fallible for the interface; a failure rides the record instead.
TextResult<ComfyConnectionInfo> comfy_test_connection(std::string_view base_url) {
    return test_connection(base_url);
}

// Interrupts whatever the instance renders, whoever queued it; the enabled
// switch is not consulted, only whether an address is stored.
TextResult<void> comfy_interrupt() {
    const ComfySettings settings = load_settings(paths::app_data_dir());
    if (settings.base_url.empty()) return std::unexpected("No ComfyUI instance is configured.");
    return interrupt_instance(ComfyServer(settings.base_url));
}

constexpr command::Command COMMANDS[] = {
    routed<&comfy_get_settings>(192, "comfy_get_settings", Mode::Sync, "", {}),
    routed<&comfy_save_settings>(193, "comfy_save_settings", Mode::Sync, "", {"settings"}),
    routed<&comfy_test_connection>(
        194, "comfy_test_connection", Mode::Async,
        " Probes an instance without saving it (the Settings \"Test connection\" button). It "
        "never answers with an error: a failure comes back as `ok` false plus the reason, so "
        "that the interface shows it inline rather than as a failed command.",
        {"base_url"}),
    routed<&comfy_interrupt>(
        202, "comfy_interrupt", Mode::Async,
        " Cancels whatever the configured instance is currently rendering. A debugging aid "
        "that the web interface does not call.",
        {}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::imagegen::comfy
