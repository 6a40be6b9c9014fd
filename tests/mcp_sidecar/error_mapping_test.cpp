// From a bridge answer to what the agent sees: the status and error body to a
// UdsError, then to the -32603 error whose data carries error_code.

#include <gtest/gtest.h>

#include "programs/tolvane-mcp/status_mapping.hpp"
#include "programs/tolvane-mcp/tool_error.hpp"

namespace tolvane::mcp {
namespace {

// One bridge answer and the error it must become. The texts are compared whole, so a changed word
// in a message the agent reads fails its row.
struct StatusCase {
    const char* name;
    std::uint16_t status;
    const char* body;
    const char* message;  // what the agent reads
    const char* data;     // the error's data, compact
};

class StatusToAgentError : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusToAgentError, MapsStatusAndBody) {
    const StatusCase& c = GetParam();
    // Both stages run in one go: the status and body become a UdsError, and that becomes the error
    // sent to the agent. A failing row can therefore come from either stage.
    McpError error = map_error(map_status(c.status, c.body));
    EXPECT_EQ(error.code, INTERNAL_ERROR);
    EXPECT_EQ(error.message, c.message);
    // The data is compared as text, so the expected strings must list their keys in alphabetical
    // order: created, then error_code, then shot_id.
    EXPECT_EQ(error.data.dump(), c.data);
}

// Expected for a 404 whose body gives neither an error_code nor a message, be it HTML or an object
// with just an error member.
constexpr const char* UNRECOGNISED =
    "Tolvane MCP error: Tolvane Studio didn't recognize this request — it may be an older "
    "version. Update Tolvane Studio and try again.";

// A body with an error_code keeps that code and its own text without a prefix; the text is
// message, else error, else the status, as in "HTTP 409". Members of a data object are added, but
// cannot replace the code: "other" loses to "project_not_found". Without a code the result is
// "internal" behind the prefix "Tolvane MCP error: ", except that 401 and 503 have a code and text
// of their own, and 401 ignores the body altogether. The same body {"error":"teapot"} is quoted
// for 418 but not for 404.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusToAgentError,
    ::testing::Values(
        StatusCase{"unauthorized_whatever_the_body", 401,
                   R"({"error_code":"project_not_found","message":"m"})",
                   "Sign in to Tolvane Studio, then try again.",
                   R"({"error_code":"not_signed_in"})"},
        StatusCase{"unavailable_without_code", 503, "",
                   "TTS engine is still loading in Tolvane Studio. Try again in a moment.",
                   R"({"error_code":"engine_unavailable"})"},
        StatusCase{"unavailable_with_code_is_the_bridges", 503,
                   R"({"error_code":"engine_unavailable","message":"TTS engine is not loaded."})",
                   "TTS engine is not loaded.", R"({"error_code":"engine_unavailable"})"},
        StatusCase{
            "app_data_cannot_overwrite_the_code", 404,
            R"({"error":"x","error_code":"project_not_found","message":"M","data":{"project_id":"p1","error_code":"other"}})",
            "M", R"({"error_code":"project_not_found","project_id":"p1"})"},
        StatusCase{"app_message_falls_back_to_error", 404,
                   R"({"error":"x","error_code":"project_not_found"})", "x",
                   R"({"error_code":"project_not_found"})"},
        StatusCase{"app_without_texts_names_the_status", 409, R"({"error_code":"busy"})",
                   "HTTP 409", R"({"error_code":"busy"})"},
        StatusCase{"app_data_that_is_no_object_is_dropped", 400,
                   R"({"error_code":"invalid_input","message":"m","data":[1]})", "m",
                   R"({"error_code":"invalid_input"})"},
        StatusCase{
            "half_created_shot_keeps_its_facts", 400,
            R"({"error_code":"invalid_input","message":"m","data":{"created":true,"shot_id":"s9"}})",
            "m", R"({"created":true,"error_code":"invalid_input","shot_id":"s9"})"},
        StatusCase{"not_found_not_json", 404, "<html>nope</html>", UNRECOGNISED,
                   R"({"error_code":"internal"})"},
        StatusCase{"not_found_error_member_does_not_count", 404, R"({"error":"teapot"})",
                   UNRECOGNISED, R"({"error_code":"internal"})"},
        StatusCase{"not_found_with_message", 404, R"({"message":"x"})", "Tolvane MCP error: x",
                   R"({"error_code":"internal"})"},
        StatusCase{"too_large", 413, "",
                   "Tolvane MCP error: The request was too large for Tolvane Studio to accept. "
                   "Write the file in smaller pieces and try again.",
                   R"({"error_code":"internal"})"},
        StatusCase{"teapot_error_member", 418, R"({"error":"teapot"})", "Tolvane MCP error: teapot",
                   R"({"error_code":"internal"})"},
        StatusCase{"teapot_empty_body", 418, "", "Tolvane MCP error: HTTP 418",
                   R"({"error_code":"internal"})"},
        StatusCase{"array_body_reads_as_nothing", 500, R"(["e","invalid_input","m"])",
                   "Tolvane MCP error: HTTP 500", R"({"error_code":"internal"})"},
        StatusCase{"success_status_without_body", 201, "", "Tolvane MCP error: HTTP 201",
                   R"({"error_code":"internal"})"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// This error starts from a UdsError made directly, because with no application running there is no
// status or body to map.
TEST(ToolError, NotRunningSpeaksOfThisDesktopWithItsCode) {
    McpError error = map_error(UdsError::not_running());
    EXPECT_EQ(error.data.dump(), R"({"error_code":"not_running"})");
    // "open -a" is the macOS command that starts an application, so it must not turn up in the
    // advice given here.
    EXPECT_EQ(error.message.find("open -a"), std::string::npos);
    EXPECT_TRUE(error.message.starts_with("Tolvane Studio is not running."));
}

}  // namespace
}  // namespace tolvane::mcp
