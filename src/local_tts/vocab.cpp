/*
 * Reads and parses the vocabulary, with either failure turned into plain text, then copies the
 * pairs into the hashed table that id_of searches.
 */
#include "local_tts/vocab.hpp"

#include <map>

#include "infra/json/codec.hpp"
#include "infra/text_file.hpp"

namespace tolvane::local_tts {

std::optional<std::uint32_t> Vocab::id_of(std::string_view symbol) const {
    // SymbolHash and std::equal_to<> are both transparent, so no std::string is built for the key.
    const auto found = m_ids.find(symbol);
    if (found == m_ids.end()) return std::nullopt;
    return found->second;
}

TextResult<Vocab> load_vocab(const std::filesystem::path& path, std::ostream& out) {
    auto text = read_text_file(path);
    if (!text) return std::unexpected(text.error().message());
    auto ids = json::from_text<std::map<std::string, std::uint32_t>>(*text);
    if (!ids) return std::unexpected(ids.error().display());
    Vocab vocab(Vocab::Ids(ids->begin(), ids->end()));
    out << "[local_tts] loaded zarozav vocab: " << vocab.size() << " tokens\n";
    return vocab;
}

}  // namespace tolvane::local_tts
