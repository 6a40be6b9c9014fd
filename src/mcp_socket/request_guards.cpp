/*
 * Turns a raw request into an admitted call or a finished refusal, and builds the errors that the
 * routes share. Admission reads the client headers into a call context first and the stored tokens
 * second, so that a refusal can be reported under the same session id it returns. Project ids are
 * resolved separately, after admission, and each failure there comes back as a BridgeError instead
 * of a response.
 */
#include "mcp_socket/request_guards.hpp"

#include <fmt/format.h>

#include "auth/token_store.hpp"
#include "infra/paths.hpp"
#include "infra/uuid.hpp"
#include "mcp_socket/bridge_state.hpp"
#include "mcp_socket/error_mapping.hpp"
#include "project/projects.hpp"

namespace tolvane::mcp_socket {
namespace {

// One byte outside the range drops the whole value instead of being cut out, so the text is either
// exactly what the client sent or absent. An empty header stays present, as an empty string.
std::optional<std::string> visible_ascii(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    for (char c : *value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return std::nullopt;
    }
    return std::string(*value);
}

}  // namespace

ClientInfo read_client_headers(const BridgeRequest& request) {
    return ClientInfo{visible_ascii(request.header("x-mcp-client-name")),
                      visible_ascii(request.header("x-mcp-client-version"))};
}

std::expected<AdmittedCall, SignedOutCall> begin_bridge_call(const BridgeState& state,
                                                             const BridgeRequest& request,
                                                             McpTool tool) {
    ClientInfo client = read_client_headers(request);
    // Built before the sign-in check because the refusal below needs it for its report and its
    // session id. The client's texts are moved out here, so read them from the context afterwards.
    CallContext context{uuid_v4(), std::move(client.name), std::move(client.version), tool};
    auto tokens = auth::read_stored_tokens(state.app_dir);
    // The first test catches a failed read, the second a read that found no tokens; both give the
    // same 401.
    if (!tokens || !*tokens) {
        report_tool_failure(*state.crash_reports, context, "not_signed_in", SIGNED_OUT_MESSAGE,
                            "not_signed_in");
        return std::unexpected(SignedOutCall{context.session_id, BridgeResponse::empty(401)});
    }
    return AdmittedCall{std::move(context), std::move((**tokens).id)};
}

namespace {

// The key names the unit of the limit, so bytes and characters share one message and status but
// stay apart in the data.
BridgeError too_large(std::string_view advice, std::string_view limit_key, std::size_t limit) {
    return BridgeError::with_status(
               413, "request_too_large",
               fmt::format("That request is too large for Tolvane Studio to accept. {}", advice))
        .with_data({{std::string(limit_key), limit}});
}

}  // namespace

BridgeError request_too_large_error(std::string_view advice, std::size_t limit_bytes) {
    return too_large(advice, "limit_bytes", limit_bytes);
}

BridgeError text_too_large_error(std::string_view advice, std::size_t limit_characters) {
    return too_large(advice, "limit_characters", limit_characters);
}

BridgeError bridge_error_from_json_rejection(BodyRejection rejection, std::string_view usage) {
    if (rejection == BodyRejection::TooLarge) {
        return request_too_large_error(
            "Send at most 8 MB at a time — for a long file, write it in smaller pieces.",
            BODY_LIMIT_BYTES);
    }
    // Any rejection other than TooLarge ends here, so a wrong content type and a malformed body
    // look alike to the agent.
    return BridgeError::bad_request("invalid_input", usage);
}

BridgeError project_not_found_error(std::string_view project_id) {
    return BridgeError::not_found(
               "project_not_found",
               "No project with that id exists in Tolvane Studio. Call "
               "list_projects to see the projects on this machine and their ids.")
        .with_data({{"project_id", std::string(project_id)}});
}

std::expected<project::Project, BridgeError> resolve_project(std::string_view project_id) {
    // Checked before the metadata is read, so a malformed id never reaches the project reader. It
    // gets the same answer as an id that does not exist.
    if (!paths::is_valid_project_id(project_id)) {
        return std::unexpected(project_not_found_error(project_id));
    }
    auto project = project::read_project_metadata(project_id);
    if (project) return std::move(*project);
    // Only a missing project becomes project_not_found; other failures keep the mapping of their
    // own kind, so a project that exists but cannot be read is not reported as absent.
    if (project.error().kind() == AppErrorKind::NotFound) {
        return std::unexpected(project_not_found_error(project_id));
    }
    return std::unexpected(bridge_error_from_app_error(project.error()));
}

}  // namespace tolvane::mcp_socket
