/*
 * Runs mcp_enabled_from over a table of setting values and checks each answer against the flag in
 * the same row.
 */
#include "mcp_socket/bridge_setup.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvane::mcp_socket {
namespace {

using Env = std::optional<std::string>;

struct McpCase {
    std::string name;
    // std::nullopt stands for a value that is not set at all, "" for one set to nothing; both
    // leave the switch off.
    Env value;
    bool enabled;
};

class McpSwitch : public ::testing::TestWithParam<McpCase> {};

// The match is exact: "TRUE" is not case-folded and " 1" is not trimmed, so both read as off.
TEST_P(McpSwitch, IsOnOnlyForTrueOrOneExactly) {
    EXPECT_EQ(mcp_enabled_from(GetParam().value), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, McpSwitch,
    ::testing::Values(McpCase{"True", "true", true}, McpCase{"One", "1", true},
                      McpCase{"Upper", "TRUE", false}, McpCase{"Yes", "yes", false},
                      McpCase{"Zero", "0", false}, McpCase{"LeadingBlank", " 1", false},
                      McpCase{"Empty", "", false}, McpCase{"Unset", std::nullopt, false}),
    [](const auto& tested) { return tested.param.name; });

}  // namespace
}  // namespace tolvane::mcp_socket
