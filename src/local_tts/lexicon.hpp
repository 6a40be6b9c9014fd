#pragma once
// The shipped pronunciation lexicon, "tolvane_lexicon.json": an object with the
// required members "gold" and "silver" (others ignored), each mapping a word
// to its phoneme text, either a string or an object of variants whose string
// member "DEFAULT" is the one used. Entries of any other shape are skipped.
// Words are kept lower-cased; gold wins over silver.
//
// Loaded on a blocking-pool thread and read-only afterwards, so any thread
// may look words up once it is built.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "infra/result.hpp"

namespace tolvane::local_tts {

inline constexpr std::string_view LEXICON_FILE_NAME = "tolvane_lexicon.json";

class Lexicon {
public:
    // Keys must already be lower-cased.
    using Entries = std::unordered_map<std::string, std::string>;

    Lexicon(Entries gold, Entries silver) : m_gold(std::move(gold)), m_silver(std::move(silver)) {}

    // The phoneme text of the word in any letter case, borrowed from the
    // lexicon; an empty text is a known word that is not voiced.
    std::optional<std::string_view> lookup(std::string_view word) const;

    std::size_t gold_size() const { return m_gold.size(); }
    std::size_t silver_size() const { return m_silver.size(); }

private:
    Entries m_gold;
    Entries m_silver;
};

// Reads and parses the file; blocking. Errors: the file system's message for
// a missing or unreadable file, the parser's for malformed JSON ("missing
// field `silver` at line 1 column 15"). Writes "[local_tts] loaded lexicon: {}
// gold + {} silver entries" to `out` on success.
TextResult<Lexicon> load_lexicon(const std::filesystem::path& path, std::ostream& out);

}  // namespace tolvane::local_tts
