/*
 * Decodes a history entry's `outputs` through the described record types in one call and trades
 * the decoder's error for an empty map.
 */
#include "comfy_client/history_output.hpp"

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"

namespace tolvane::imagegen::comfy {

std::map<std::string, HistoryOutput> read_history_outputs(const nlohmann::json& outputs) {
    auto read = json::from_value<std::map<std::string, HistoryOutput>>(outputs);
    if (!read) return {};
    return std::move(*read);
}

}  // namespace tolvane::imagegen::comfy
