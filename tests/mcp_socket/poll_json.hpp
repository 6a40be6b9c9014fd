#pragma once
// Polls a GET route of the bridge until its JSON answer says a background
// run has ended: about twenty seconds, then the test fails with the last answer.

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace tolvane::mcp_socket {

nlohmann::json poll_json(const std::filesystem::path& socket, const std::string& target,
                         const std::function<bool(const nlohmann::json&)>& done);

}  // namespace tolvane::mcp_socket
