/*
 * Marks an error as having left a row behind, and recognises that mark later by its flag alone,
 * whatever the status or code.
 */
#include "mcp_socket/partial_create.hpp"

#include <string>
#include <utility>

namespace tolvane::mcp_socket {

BridgeError annotate_partial_create(BridgeError error, std::string_view key, std::string_view id,
                                    std::string_view note) {
    nlohmann::json data = nlohmann::json::object();
    // Members already in the data survive, except an equal key or an earlier "created", which are
    // overwritten below.
    if (error.data && error.data->is_object()) data = std::move(*error.data);
    data[std::string(key)] = std::string(id);
    data["created"] = true;
    error.message += ' ';
    error.message += note;
    error.data = std::move(data);
    return error;
}

bool is_partial_create(const BridgeError& error) {
    if (!error.data || !error.data->is_object()) return false;
    const auto created = error.data->find("created");
    // Only the JSON boolean counts: 1 or "true" gives false.
    return created != error.data->end() && *created == true;
}

}  // namespace tolvane::mcp_socket
