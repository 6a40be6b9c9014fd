#pragma once
// One generation of a shot, as the shot listing answers it and the sidecar
// reads it back.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "mcp_wire/records/record_rules.hpp"

namespace tolvane::wire {

struct ShotGeneration {
    std::string generation_id;
    // "generating", "rendered" or "error", as stored.
    std::string status;
    // Absolute: the shot's folder joined with the stored file name.
    std::optional<std::string> image_path;
    std::optional<std::int64_t> seed;
    // "cloud" or "comfyui".
    std::string backend;
    std::optional<std::string> error_message;
    std::string created_at;
};
BOOST_DESCRIBE_STRUCT(ShotGeneration, (),
                      (generation_id, status, image_path, seed, backend, error_message, created_at))
constexpr auto json_record(std::type_identity<ShotGeneration>) {
    return json::record(TOOL_RECORD, defaulted("status"), absent_ok("image_path"),
                        absent_ok("seed"), defaulted("backend"), absent_ok("error_message"),
                        defaulted("created_at"));
}

}  // namespace tolvane::wire
