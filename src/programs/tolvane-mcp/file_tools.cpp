/*
 * Registers the tools that read, write and delete project files, all sent to one bridge path.
 * Reading puts its parameters in the query string, while writing and deleting send theirs as a
 * JSON body.
 */
#include "programs/tolvane-mcp/body_route.hpp"
#include "programs/tolvane-mcp/query_string.hpp"
#include "programs/tolvane-mcp/records/file_records.hpp"
#include "programs/tolvane-mcp/records/project_records.hpp"
#include "programs/tolvane-mcp/tool_error.hpp"
#include "programs/tolvane-mcp/tool_sets.hpp"

namespace tolvane::mcp {

namespace {

// The body routes keep this view without copying it, so it must go on pointing at a literal.
constexpr std::string_view FILES = "/v1/files";

}  // namespace

void add_file_tools(ToolRegistry& registry, std::shared_ptr<UdsClient> client) {
    using namespace records;
    // The handler holds its own shared pointer, so the client outlives this function.
    registry.add(tool_route<ReadFileParams, ReadFileResult>(
        "read_file", [client](const ReadFileParams& params) {
            QueryString query(FILES);
            query.add("project_id", params.project_id)
                .add("file_path", params.file_path)
                .flag("include_paragraphs", params.include_paragraphs);
            return mapped(client->get_json<ReadFileResult>(query.target()));
        }));
    registry.add(body_route<WriteFileParams, WriteFileResult>("write_file", client, "PUT", FILES));
    registry.add(
        body_route<DeletePathParams, DeletedResult>("delete_path", client, "DELETE", FILES));
}

}  // namespace tolvane::mcp
