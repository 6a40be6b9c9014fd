// The ComfyUI client's command table. Each body resolves the application
// directory afresh: nothing of the settings is cached between calls.

#include "comfy_workflows/commands.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "comfy_client/connection_test.hpp"
#include "comfy_client/instance_interrupt.hpp"
#include "comfy_client/settings_store.hpp"
#include "comfy_workflows/installed_models.hpp"
#include "comfy_workflows/push_status.hpp"
#include "comfy_workflows/workflow_creation.hpp"
#include "comfy_workflows/workflow_library.hpp"
#include "comfy_workflows/workflow_push.hpp"
#include "comfy_workflows/workflow_selection.hpp"
#include "command/routed.hpp"
#include "infra/own_thread_executor.hpp"
#include "infra/paths.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using command::Mode;
using command::routed;

// Declared fallible for the interface, though loading never fails.
TextResult<ComfySettings> comfy_get_settings() {
    return load_settings(paths::app_data_dir());
}

KindedResult<ComfySettings> comfy_save_settings(const ComfySettings& settings) {
    return save_settings(paths::app_data_dir(), settings);
}

// Declared fallible for the interface; a failure rides the record instead.
TextResult<ComfyConnectionInfo> comfy_test_connection(std::string_view base_url) {
    return test_connection(base_url);
}

// Interrupts whatever the instance renders, whoever queued it; the enabled
// switch is not consulted, only whether an address is stored.
KindedResult<void> comfy_interrupt() {
    const ComfySettings settings = load_settings(paths::app_data_dir());
    if (settings.base_url.empty()) return std::unexpected("No ComfyUI instance is configured.");
    return interrupt_instance(ComfyServer(settings.base_url));
}

// Declared fallible for the interface; a failure rides the record instead.
// The five listings get threads of their own: this body already holds an
// async worker, and waiting on work queued behind it in a pool could starve.
TextResult<ComfyInstalledModels> comfy_list_installed_models() {
    return list_installed_models(paths::app_data_dir(), own_thread_executor());
}

// Declared fallible for the interface; a failure rides the record instead.
// Each read back gets a thread of its own: they are all issued at once, and
// none may wait behind a busy pool.
TextResult<ComfyPushStatus> comfy_workflow_push_status() {
    return workflow_push_status(paths::app_data_dir(), own_thread_executor());
}

// The schema requests get threads of their own for the same reason.
KindedResult<ComfyPushResult> comfy_push_workflow(std::string_view workflow_id) {
    return push_workflow(paths::app_data_dir(), workflow_id, own_thread_executor());
}

TextResult<ComfyWorkflowInfo> comfy_import_workflow(std::string_view name,
                                                    std::string_view api_json,
                                                    std::optional<std::string_view> ui_json) {
    return import_workflow(paths::app_data_dir(), name, api_json, ui_json);
}

// Declared fallible for the interface, though listing never fails.
TextResult<std::vector<ComfyWorkflowInfo>> comfy_list_workflows() {
    return list_all_workflows(paths::app_data_dir());
}

TextResult<void> comfy_delete_workflow(std::string_view id) {
    return delete_workflow(paths::app_data_dir(), id);
}

TextResult<ComfyWorkflowInfo> comfy_create_workflow(const ComfyCreateWorkflowInput& input) {
    return create_workflow(paths::app_data_dir(), input);
}

bool comfy_workflow_spliceable(std::string_view workflow_id) {
    return workflow_spliceable(paths::app_data_dir(), workflow_id);
}

constexpr command::Command COMMANDS[] = {
    routed<&comfy_get_settings>(192, "comfy_get_settings", Mode::Sync, "", {}),
    routed<&comfy_save_settings>(193, "comfy_save_settings", Mode::Sync, "", {"settings"}),
    routed<&comfy_test_connection>(
        194, "comfy_test_connection", Mode::Waiting,
        " Probes an instance without saving it (the Settings \"Test connection\" button). It "
        "never answers with an error: a failure comes back as `ok` false plus the reason, so "
        "that the interface shows it inline rather than as a failed command.",
        {"base_url"}),
    routed<&comfy_import_workflow>(
        195, "comfy_import_workflow", Mode::Sync,
        " Import an API-format workflow. `ui_json` is the optional companion *save* file, "
        "stored for the later in-app graph renderer and never parsed today.",
        {"name", "api_json", "ui_json"}),
    routed<&comfy_list_workflows>(
        196, "comfy_list_workflows", Mode::Sync,
        " The user's imports plus the built-in templates — what the Settings picker lists and "
        "what auto-selection chooses from.",
        {}),
    routed<&comfy_delete_workflow>(197, "comfy_delete_workflow", Mode::Sync, "", {"id"}),
    routed<&comfy_list_installed_models>(
        198, "comfy_list_installed_models", Mode::Waiting,
        " What the configured instance has installed, for the \"Create workflow\" pickers. It "
        "reads the settings itself (there is no address argument), like `comfy_gpu_status` "
        "and unlike `comfy_test_connection`. It never answers with an error: a failure is "
        "`ok` false plus a reason on the record, so that the section shows it inline with a "
        "Retry instead of failing the whole pane.",
        {}),
    routed<&comfy_create_workflow>(
        199, "comfy_create_workflow", Mode::Waiting,
        " Builds a workflow from the wizard's choices and stores it in the library. Its error "
        "text is shown to the user verbatim, exactly like an import rejection; every error "
        "text that this path can produce is written for the person who filled in the form.",
        {"input"}),
    routed<&comfy_push_workflow>(
        200, "comfy_push_workflow", Mode::Waiting,
        " Loads one library workflow onto the configured instance. Its error text is shown "
        "verbatim on the workflow's row, exactly like an import or create rejection: this is "
        "an action the user took, not a background read.",
        {"workflow_id"}),
    routed<&comfy_workflow_push_status>(
        201, "comfy_workflow_push_status", Mode::Waiting,
        " Which library workflows the instance already holds. It never answers with an error: "
        "a failure rides the record as `ok` false plus a reason, and the interface then hides "
        "the affordance instead of showing the failure, so that an unreachable instance does "
        "not degrade the rows.",
        {}),
    routed<&comfy_interrupt>(
        202, "comfy_interrupt", Mode::Waiting,
        " Cancels whatever the configured instance is currently rendering. A debugging aid "
        "that the web interface does not call.",
        {}),
    routed<&comfy_workflow_spliceable>(
        203, "comfy_workflow_spliceable", Mode::Sync,
        " Whether this one workflow can carry a compiled shot. The compiled panel asks it for "
        "the pinned workflow only, so that it can disable Generate with a reason instead of "
        "letting the user watch a failing render appear. It is not a field of "
        "`comfy_list_workflows`, which parses no workflow graph, whereas this answer costs "
        "one parse.",
        {"workflow_id"}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::imagegen::comfy
