/*
 * Converts a message's sources to and from column text through the JSON codec, with nullopt
 * standing for NULL.
 */
#include "chat/rag_sources_column.hpp"

#include "infra/json/codec.hpp"

namespace tolvane::chat {

std::optional<std::string> rag_sources_text(const std::vector<RagSource>& sources) {
    if (sources.empty()) return std::nullopt;
    return json::to_text(sources);
}

std::optional<std::vector<RagSource>> read_rag_sources(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto sources = json::from_text<std::vector<RagSource>>(*text);
    if (!sources) return std::nullopt;
    // A stored "[]" comes back as an empty list, not as nullopt.
    return std::move(*sources);
}

}  // namespace tolvane::chat
