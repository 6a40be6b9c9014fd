/*
 * Registers the project tools, each pairing a parameter record and a result record with a handler
 * that makes one request to the application. Listing sends its filter in the query string, while
 * the calls that change something send the whole parameter record as JSON.
 */
#include "servers/tolvane-mcp/query_string.hpp"
#include "servers/tolvane-mcp/records/project_records.hpp"
#include "servers/tolvane-mcp/tool_error.hpp"
#include "servers/tolvane-mcp/tool_sets.hpp"

namespace tolvane::mcp {

namespace {

constexpr std::string_view PROJECTS = "/v1/projects";

}  // namespace

void add_project_tools(ToolRegistry& registry, std::shared_ptr<UdsClient> client) {
    using namespace records;
    // Each handler captures its own copy of the shared pointer, so the client lives as long as a
    // handler does, even after the caller lets go of it.
    registry.add(tool_route<ListProjectsParams, ProjectsResult>(
        "list_projects", [client](const ListProjectsParams& params) {
            QueryString query(PROJECTS);
            // An empty id counts as no filter, just like a missing one.
            if (params.project_id && !params.project_id->empty()) {
                query.add("project_id", *params.project_id);
            }
            return mapped(client->get_json<ProjectsResult>(query.target()));
        }));
    registry.add(tool_route<CreateProjectParams, ProjectSummary>(
        "create_project", [client](const CreateProjectParams& params) {
            return mapped(client->send_json<ProjectSummary>("POST", PROJECTS, params));
        }));
    registry.add(tool_route<UpdateProjectParams, ProjectSummary>(
        "update_project", [client](const UpdateProjectParams& params) {
            // Create, update and delete share one path and differ by method. The path carries no
            // id, so what to change has to come from the body.
            return mapped(client->send_json<ProjectSummary>("PATCH", PROJECTS, params));
        }));
    registry.add(tool_route<DeleteProjectParams, DeletedResult>(
        "delete_project", [client](const DeleteProjectParams& params) {
            return mapped(client->send_json<DeletedResult>("DELETE", PROJECTS, params));
        }));
    registry.add(tool_route<SetProjectSettingsParams, ProjectSettings>(
        "set_project_settings", [client](const SetProjectSettingsParams& params) {
            return mapped(
                client->send_json<ProjectSettings>("PATCH", "/v1/projects/settings", params));
        }));
}

}  // namespace tolvane::mcp
