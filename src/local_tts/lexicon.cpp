#include "local_tts/lexicon.hpp"

#include <boost/describe/class.hpp>
#include <map>
#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "infra/text_file.hpp"
#include "infra/unicode_case.hpp"
#include "local_tts/unicode_text.hpp"

namespace tolvane::local_tts {
namespace {

// The file's shape; entries stay raw values because their kind is only known
// one by one.
struct RawLexicon {
    std::map<std::string, nlohmann::json> gold;
    std::map<std::string, nlohmann::json> silver;
};
BOOST_DESCRIBE_STRUCT(RawLexicon, (), (gold, silver))

std::optional<std::string> phoneme_text(const nlohmann::json& entry) {
    if (entry.is_string()) return entry.get<std::string>();
    if (entry.is_object()) {
        const auto found = entry.find("DEFAULT");
        if (found != entry.end() && found->is_string()) return found->get<std::string>();
    }
    return std::nullopt;
}

Lexicon::Entries to_entries(const std::map<std::string, nlohmann::json>& raw) {
    Lexicon::Entries entries;
    entries.reserve(raw.size());
    // The raw map is ordered, so of two words that differ only in case the
    // one sorting last by its bytes survives, on every load alike.
    for (const auto& [word, entry] : raw) {
        if (auto text = phoneme_text(entry))
            entries.insert_or_assign(lower_case(word), std::move(*text));
    }
    return entries;
}

}  // namespace

std::optional<std::string_view> Lexicon::lookup(std::string_view word) const {
    const std::string key = lower_case(word);
    if (const auto found = m_gold.find(key); found != m_gold.end()) return found->second;
    if (const auto found = m_silver.find(key); found != m_silver.end()) return found->second;
    return std::nullopt;
}

TextResult<Lexicon> load_lexicon(const std::filesystem::path& path, std::ostream& out) {
    auto text = read_text_file(path);
    if (!text) return std::unexpected(text.error().message());
    auto raw = json::from_text<RawLexicon>(*text);
    if (!raw) return std::unexpected(raw.error().display());
    Lexicon lexicon(to_entries(raw->gold), to_entries(raw->silver));
    out << "[local_tts] loaded lexicon: " << lexicon.gold_size() << " gold + "
        << lexicon.silver_size() << " silver entries\n";
    return lexicon;
}

}  // namespace tolvane::local_tts
