#pragma once
// The style bible's records on the bridge: the entry the asset listing and
// PATCH /v1/storyboard/style-bible answer, and that route's body; one
// declaration for the sidecar and the application. The entry is not the prompt
// kit's StyleBible: its aspect travels as the plain word.

#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "mcp_wire/records/record_rules.hpp"

namespace tolvane::wire {

struct StyleBible {
    std::string medium;
    std::string palette;
    std::string light_logic;
    std::optional<std::string> line;
    std::string aspect;
};
BOOST_DESCRIBE_STRUCT(StyleBible, (), (medium, palette, light_logic, line, aspect))
constexpr auto json_record(std::type_identity<StyleBible>) {
    return json::record(TOOL_RECORD, defaulted("medium"), defaulted("palette"),
                        defaulted("light_logic"), absent_ok("line"), defaulted("aspect"));
}

struct SetStyleBibleParams {
    std::string project_id;
    std::optional<std::string> medium;
    std::optional<std::string> palette;
    std::optional<std::string> light_logic;
    std::optional<std::string> line;
    std::optional<std::string> aspect;
};
BOOST_DESCRIBE_STRUCT(SetStyleBibleParams, (),
                      (project_id, medium, palette, light_logic, line, aspect))
constexpr auto json_record(std::type_identity<SetStyleBibleParams>) {
    return json::record(TOOL_RECORD, absent_ok("medium"), absent_ok("palette"),
                        absent_ok("light_logic"), absent_ok("line"), absent_ok("aspect"));
}

}  // namespace tolvane::wire
