/*
 * Registers the four narration tools on one shared client. Reading a narration has its own
 * handler, which puts the parameters in the query string; the other three are described to
 * body_route by tool name, HTTP method and path alone.
 */
#include "programs/tolvane-mcp/body_route.hpp"
#include "programs/tolvane-mcp/query_string.hpp"
#include "programs/tolvane-mcp/records/narration_records.hpp"
#include "programs/tolvane-mcp/tool_error.hpp"
#include "programs/tolvane-mcp/tool_sets.hpp"

namespace tolvane::mcp {

namespace {

// Shared by get_narration and delete_narration, which differ in method: GET against DELETE.
constexpr std::string_view NARRATION = "/v1/narration";

}  // namespace

void add_narration_tools(ToolRegistry& registry, std::shared_ptr<UdsClient> client) {
    using namespace records;
    registry.add(tool_route<GetNarrationParams, NarrationResult>(
        "get_narration", [client](const GetNarrationParams& params) {
            // The lambda keeps a shared pointer to the client, and the query is built anew for
            // each call, so calls share no query state.
            QueryString query(NARRATION);
            query.add("project_id", params.project_id).add("file_path", params.file_path);
            return mapped(client->get_json<NarrationResult>(query.target()));
        }));
    registry.add(body_route<NarrateFileParams, NarrationJobResult>("narrate_file", client, "POST",
                                                                   "/v1/narration/jobs"));
    registry.add(body_route<DeleteNarrationParams, DeleteNarrationResult>(
        "delete_narration", client, "DELETE", NARRATION));
    registry.add(body_route<UpsertSpeakerParams, SpeakerResult>("upsert_speaker", client, "POST",
                                                                "/v1/narration/speakers"));
}

}  // namespace tolvane::mcp
