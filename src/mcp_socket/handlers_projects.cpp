/*
 * Each handler decodes its request into a typed record, checks it, calls the project store and
 * turns the store's value into a wire record or its error into a BridgeError. No state is kept
 * here between calls; what lasts lives in the store and in the BridgeState passed in. The handlers
 * that change something notify the host only after the store has succeeded, so a refused or failed
 * call announces nothing. Those that work on an existing project resolve its id before they ask
 * the store to read or change it.
 */
#include "mcp_socket/handlers_projects.hpp"

#include <unordered_map>

#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "mcp_socket/notify.hpp"
#include "mcp_socket/query_string.hpp"
#include "mcp_socket/tool_call.hpp"
#include "mcp_wire/records/file_records.hpp"
#include "mcp_wire/records/project_records.hpp"
#include "project/project_settings.hpp"
#include "project/projects.hpp"

namespace tolvane::mcp_socket {
namespace {

using wire::CreateProjectParams;
using wire::DeletedResult;
using wire::DeleteProjectParams;
using wire::FileEntry;
using wire::ListProjectsParams;
using wire::ProjectsResult;
using wire::ProjectSummary;
using wire::SetProjectSettingsParams;
using wire::UpdateProjectParams;

constexpr std::string_view LIST_USAGE =
    "list_projects takes one optional project_id and nothing else.";
constexpr std::string_view CREATE_USAGE =
    "create_project needs a JSON body holding the new project's name.";
constexpr std::string_view UPDATE_USAGE =
    "update_project needs a JSON body holding a project_id and the project's new name.";
constexpr std::string_view DELETE_USAGE =
    "delete_project needs a JSON body holding a project_id, plus confirm: true to actually delete "
    "it.";
constexpr std::string_view SETTINGS_USAGE =
    "set_project_settings needs a JSON body holding a project_id and at least one setting to "
    "change.";

// Leaves the last two fields, files and settings, empty; only list_projects with a project_id
// fills them. The values are positional, so they must follow the field order of ProjectSummary.
ProjectSummary summary_of(const project::Project& project) {
    return {project.id,         project.name, project.created_at,
            project.updated_at, std::nullopt, std::nullopt};
}

// Without a row: the defaults a new row would get, and no texts.
wire::ProjectSettings settings_summary(const std::optional<project::ProjectSettings>& row) {
    if (!row) return {.enable_audio_enhancement = true};
    // Positional too: the three switches stand side by side, so swapping two of them could compile
    // unnoticed and report the wrong setting.
    return {row->enable_tts, row->enable_image_gen, row->enable_audio_enhancement, row->description,
            row->genre};
}

// One pass over the tree, which lists every folder before what it holds.
std::vector<FileEntry> file_entries(const std::vector<project::TreeNode>& tree) {
    // Full path of each node seen so far, by node id. With a folder "act1" (id a) followed by a
    // file "s1.txt" whose parent is a, the map gives "act1" for a and the file is listed as
    // "act1/s1.txt".
    std::unordered_map<std::string, std::string> paths;
    std::vector<FileEntry> entries;
    entries.reserve(tree.size());
    for (const auto& node : tree) {
        std::string path = node.name;
        if (node.parent_id) {
            // A parent that has not been seen leaves the node with its bare name, as if it stood
            // at the top level.
            if (auto parent = paths.find(*node.parent_id); parent != paths.end()) {
                path = parent->second + "/" + node.name;
            }
        }
        // Stored as a copy before the next line moves the path into the entry; the other way
        // round, children would be joined to a moved-from string.
        paths[node.id] = path;
        entries.push_back({std::move(path), node.name, node.node_type});
    }
    return entries;
}

// A name is blank when sentence_case leaves nothing of it. The result serves only for this test:
// the store is given the name as it was sent.
bool blank(std::string_view name) {
    return sentence_case(name).empty();
}

// Shared by create_project and update_project, so both refuse a blank name with the same code and
// words.
BridgeError name_required() {
    return BridgeError::bad_request(
        "invalid_input", "A project name is required. Pass a non-empty name and try again.");
}

}  // namespace

ToolOutcome list_projects(const BridgeState&, const BridgeRequest& request, const AdmittedCall&) {
    auto query = decode_query<ListProjectsParams>(request.query);
    if (!query) return std::unexpected(BridgeError::bad_request("invalid_input", LIST_USAGE));
    // A missing and an empty project_id mean the same: list all the store returns, in short form.
    // With an id the answer has the same shape but holds one project, with its files and settings.
    if (!query->project_id || query->project_id->empty()) {
        auto projects = project::list_projects();
        if (!projects) return std::unexpected(bridge_error_from_rejection(projects.error()));
        ProjectsResult result;
        for (const auto& project : *projects) result.projects.push_back(summary_of(project));
        return success(result);
    }
    const std::string& id = *query->project_id;
    TRY(resolve_project(id));
    auto project = project::get_project_with_tree(id);
    if (!project) return std::unexpected(bridge_error_from_display(project.error()));
    // A project without a settings row is no error here; settings_summary then supplies the
    // defaults.
    auto settings = project::load_project_settings(id);
    if (!settings) return std::unexpected(bridge_error_from_app_error(settings.error()));
    ProjectSummary summary{project->id,
                           project->name,
                           project->created_at,
                           project->updated_at,
                           file_entries(project->tree),
                           settings_summary(*settings)};
    return success(ProjectsResult{{std::move(summary)}});
}

ToolOutcome create_project(const BridgeState& state, const BridgeRequest& request,
                           const AdmittedCall& call) {
    auto body = decode_body<CreateProjectParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), CREATE_USAGE));
    if (blank(body->name)) return std::unexpected(name_required());
    // Only the name comes from the body; the user id is the admitted call's.
    auto project = project::create_project(body->name, call.user_id, *state.clock);
    if (!project) return std::unexpected(bridge_error_from_rejection(project.error()));
    // The new id is known only from the store's answer, so it is read from there and not from the
    // request.
    notify_data_changed(*state.host, project->id, McpDataDomain::Project);
    return success(summary_of(*project));
}

ToolOutcome update_project(const BridgeState& state, const BridgeRequest& request,
                           const AdmittedCall&) {
    auto body = decode_body<UpdateProjectParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), UPDATE_USAGE));
    // Checked before the project is looked up, so a blank name is what gets reported even if the
    // project_id is wrong as well.
    if (blank(body->name)) return std::unexpected(name_required());
    TRY(resolve_project(body->project_id));
    auto project = project::update_project(body->project_id, body->name, *state.clock);
    if (!project) return std::unexpected(bridge_error_from_display(project.error()));
    notify_data_changed(*state.host, body->project_id, McpDataDomain::Project);
    return success(summary_of(*project));
}

ToolOutcome delete_project(const BridgeState& state, const BridgeRequest& request,
                           const AdmittedCall&) {
    auto body = decode_body<DeleteProjectParams>(request);
    if (!body) return std::unexpected(bridge_error_from_json_rejection(body.error(), DELETE_USAGE));
    // An unconfirmed call ends here, before any lookup, so it gets this conflict whether or not
    // the project exists.
    if (!body->confirm) {
        return std::unexpected(BridgeError::conflict(
            "confirm_required",
            "Deleting a project is permanent and removes all its files, audio, and images. Repeat "
            "the call with confirm: true after checking with the user."));
    }
    TRY(resolve_project(body->project_id));
    // A background run would go on writing into a folder that no longer exists.
    const std::string prefix = run_key(body->project_id, "");
    // The key with an empty second part is used as a prefix, so one running job anywhere in the
    // project is enough to refuse. Each kind is asked for separately: a new RunKind that writes
    // into the project folder has to be added to this list.
    for (RunKind kind : {RunKind::Narration, RunKind::ShotImage, RunKind::AssetReference}) {
        if (state.runs.any_running_with_prefix(kind, prefix)) {
            return std::unexpected(
                BridgeError::conflict(
                    "run_in_progress",
                    "A background run (narration or image generation) is in progress for this "
                    "project, so it can't be deleted yet. Poll get_narration, list_shots or "
                    "list_assets until it has finished, then try again.")
                    .with_data({{"project_id", body->project_id}}));
        }
    }
    if (auto deleted = project::delete_project(body->project_id); !deleted) {
        return std::unexpected(bridge_error_from_rejection(deleted.error()));
    }
    notify_data_changed(*state.host, body->project_id, McpDataDomain::Project);
    return success(DeletedResult{.deleted = true});
}

ToolOutcome set_project_settings(const BridgeState& state, const BridgeRequest& request,
                                 const AdmittedCall&) {
    auto body = decode_body<SetProjectSettingsParams>(request);
    if (!body)
        return std::unexpected(bridge_error_from_json_rejection(body.error(), SETTINGS_USAGE));
    TRY(resolve_project(body->project_id));
    // Only what the agent sent changes; the row is read and written in one transaction.
    auto saved = project::change_project_settings(
        body->project_id,
        [&](project::ProjectSettings& row) {
            // Each test asks whether a field was sent, not what it holds. A body with only a genre
            // leaves the other four fields as they were.
            if (body->description) row.description = body->description;
            if (body->genre) row.genre = body->genre;
            // The optional is dereferenced for the value, so a sent false turns the switch off
            // instead of counting as absent.
            if (body->enable_tts) row.enable_tts = *body->enable_tts;
            if (body->enable_image_gen) row.enable_image_gen = *body->enable_image_gen;
            if (body->enable_audio_enhancement) {
                row.enable_audio_enhancement = *body->enable_audio_enhancement;
            }
        },
        *state.clock);
    if (!saved) return std::unexpected(bridge_error_from_app_error(saved.error()));
    notify_data_changed(*state.host, body->project_id, McpDataDomain::Settings);
    // Answers with the whole saved row, including the settings this call did not touch.
    return success(settings_summary(*saved));
}

}  // namespace tolvane::mcp_socket
