/*
 * Registers five project tools that share one client. Listing is a GET whose filter goes in the
 * query string; creating, updating, deleting and changing settings go through body_route, which is
 * given the HTTP method and route of each.
 */
#include "programs/tolvane-mcp/body_route.hpp"
#include "programs/tolvane-mcp/query_string.hpp"
#include "programs/tolvane-mcp/records/project_records.hpp"
#include "programs/tolvane-mcp/tool_error.hpp"
#include "programs/tolvane-mcp/tool_sets.hpp"

namespace tolvane::mcp {

namespace {

constexpr std::string_view PROJECTS = "/v1/projects";

}  // namespace

void add_project_tools(ToolRegistry& registry, std::shared_ptr<UdsClient> client) {
    using namespace records;
    // The handler captures its own copy of the shared pointer, so the client stays alive for as
    // long as the handler does, even after this function has returned.
    registry.add(tool_route<ListProjectsParams, ProjectsResult>(
        "list_projects", [client](const ListProjectsParams& params) {
            QueryString query(PROJECTS);
            // An id given as an empty string counts as one left out: the target stays
            // /v1/projects, where id p1 gives /v1/projects?project_id=p1.
            if (params.project_id && !params.project_id->empty()) {
                query.add("project_id", *params.project_id);
            }
            return mapped(client->get_json<ProjectsResult>(query.target()));
        }));
    registry.add(body_route<CreateProjectParams, ProjectSummary>("create_project", client, "POST",
                                                                 PROJECTS));
    registry.add(body_route<UpdateProjectParams, ProjectSummary>("update_project", client, "PATCH",
                                                                 PROJECTS));
    registry.add(body_route<DeleteProjectParams, DeletedResult>("delete_project", client, "DELETE",
                                                                PROJECTS));
    registry.add(body_route<SetProjectSettingsParams, ProjectSettings>(
        "set_project_settings", client, "PATCH", "/v1/projects/settings"));
}

}  // namespace tolvane::mcp
