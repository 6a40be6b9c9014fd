#pragma once
// The zarozav model's phoneme vocabulary, "tolvane_vocab.json": a JSON object
// whose members map a phoneme symbol to its token id (0 to 4294967295). Only
// one-character symbols are ever matched.
//
// Loaded on a blocking-pool thread and read-only afterwards.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "infra/result.hpp"

namespace tolvane::local_tts {

inline constexpr std::string_view VOCAB_FILE_NAME = "tolvane_vocab.json";

class Vocab {
public:
    // Hashes a symbol's bytes, so that a character is looked up in place.
    struct SymbolHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view symbol) const {
            return std::hash<std::string_view>{}(symbol);
        }
    };
    using Ids = std::unordered_map<std::string, std::uint32_t, SymbolHash, std::equal_to<>>;

    explicit Vocab(Ids ids) : m_ids(std::move(ids)) {}

    std::optional<std::uint32_t> id_of(std::string_view symbol) const;
    std::size_t size() const { return m_ids.size(); }

private:
    Ids m_ids;
};

// Reads and parses the file; blocking. Errors: the file system's message, or
// the parser's for malformed JSON and ids that are not unsigned 32-bit
// integers. Writes "[local_tts] loaded zarozav vocab: {} tokens" to `out`.
TextResult<Vocab> load_vocab(const std::filesystem::path& path, std::ostream& out);

}  // namespace tolvane::local_tts
