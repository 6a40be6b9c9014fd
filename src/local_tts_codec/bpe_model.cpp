/*
 * Splits a word into characters, joins neighbouring symbols by merge rank and turns what remains
 * into vocabulary ids. The rank table is built once from the ordered merges, and encoding only
 * reads it. Ids are appended to the caller's vector, so successive words can share one.
 */
#include "local_tts_codec/bpe_model.hpp"

#include <fmt/format.h>

#include "infra/utf8.hpp"

namespace tolvane::local_tts_codec {
namespace {

// Continuation bytes stay with their lead byte, so a character is never split. With prefix "##"
// and suffix "</w>", the word "né" gives "n" and "##é</w>". An empty word gives no symbols, and so
// no ids.
std::vector<std::string> initial_symbols(std::string_view word, const BpeSettings& settings) {
    std::vector<std::string> symbols;
    for (std::size_t start = 0; start < word.size();) {
        std::size_t end = start + 1;
        while (end < word.size() && utf8::is_continuation_byte(word[end])) ++end;
        std::string symbol = start == 0 ? std::string() : settings.continuing_subword_prefix;
        symbol += word.substr(start, end - start);
        if (end == word.size()) symbol += settings.end_of_word_suffix;
        symbols.push_back(std::move(symbol));
        start = end;
    }
    return symbols;
}

}  // namespace

BpeModel::BpeModel(BpeSettings settings) : m_settings(std::move(settings)) {
    for (std::size_t rank = 0; rank < m_settings.merges.size(); ++rank) {
        // An earlier duplicate keeps its better rank.
        m_ranks.emplace(m_settings.merges[rank], rank);
    }
}

TextResult<BpeModel> BpeModel::create(BpeSettings settings) {
    // Checked once here so that encode can look the unknown token up with at(), which would throw
    // on a missing key.
    if (settings.unk_token && !settings.vocab.contains(*settings.unk_token)) {
        return std::unexpected(
            fmt::format("unk_token `{}` is not in the vocabulary", *settings.unk_token));
    }
    return BpeModel(std::move(settings));
}

TextResult<void> BpeModel::encode(std::string_view word, std::vector<std::uint32_t>& ids) const {
    std::vector<std::string> symbols = initial_symbols(word, m_settings);
    const std::size_t prefix_length = m_settings.continuing_subword_prefix.size();
    while (symbols.size() > 1) {
        // The symbol count stands for "no pair found", as no pair can start there. The strict
        // comparison below keeps the leftmost of equally ranked pairs. Each pass joins one pair
        // and rescans, because a join creates new neighbours.
        std::size_t best = symbols.size();
        std::size_t best_rank = 0;
        for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
            const auto found = m_ranks.find(std::pair(symbols[i], symbols[i + 1]));
            if (found != m_ranks.end() && (best == symbols.size() || found->second < best_rank)) {
                best = i;
                best_rank = found->second;
            }
        }
        if (best == symbols.size()) break;
        // The right half loses its continuation prefix inside the joined symbol.
        std::string_view right = symbols[best + 1];
        // With prefix "##", "a" and "##b" join to "ab", not "a##b". The view points into the
        // right-hand symbol, so the append has to come before the erase.
        if (prefix_length > 0 && right.starts_with(m_settings.continuing_subword_prefix)) {
            right.remove_prefix(prefix_length);
        }
        symbols[best] += right;
        symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }

    bool last_was_unk = false;
    for (const std::string& symbol : symbols) {
        if (const auto found = m_settings.vocab.find(symbol); found != m_settings.vocab.end()) {
            ids.push_back(found->second);
            last_was_unk = false;
            continue;
        }
        // All or nothing: the bytes are gathered aside, and a single missing byte token drops them
        // and leaves the symbol to the unknown token. "é" needs both "<0xC3>" and "<0xA9>".
        if (m_settings.byte_fallback) {
            std::vector<std::uint32_t> bytes;
            for (const char byte : symbol) {
                const auto token = m_settings.vocab.find(
                    fmt::format("<0x{:02X}>", static_cast<unsigned char>(byte)));
                if (token == m_settings.vocab.end()) break;
                bytes.push_back(token->second);
            }
            if (bytes.size() == symbol.size()) {
                ids.insert(ids.end(), bytes.begin(), bytes.end());
                last_was_unk = false;
                continue;
            }
        }
        if (!m_settings.unk_token) {
            // Ids of earlier symbols are already in the caller's vector when this error is
            // returned.
            return std::unexpected(fmt::format("no vocabulary entry for `{}`", symbol));
        }
        // With fusing on, two unknown symbols in a row give one id; a known symbol or a byte
        // fallback between them starts a new one.
        if (!(m_settings.fuse_unk && last_was_unk)) {
            ids.push_back(m_settings.vocab.at(*m_settings.unk_token));
        }
        last_was_unk = true;
    }
    return {};
}

}  // namespace tolvane::local_tts_codec
