#pragma once
// Byte-pair encoding of one pre-tokenised word: the word starts as its
// characters (the continuing-subword prefix before all but the first, the
// end-of-word suffix after the last) and the adjacent pair with the lowest
// merge rank is joined until no ranked pair is left.
//
// Errors: encode answers "no vocabulary entry for `{}`" for a piece that is
// not in the vocabulary when there is no unknown token and no byte fallback.
// Threads: immutable after construction; share it read-only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::local_tts_codec {

struct BpeSettings {
    std::unordered_map<std::string, std::uint32_t> vocab;
    // Ordered pairs; the position is the rank.
    std::vector<std::pair<std::string, std::string>> merges;
    std::optional<std::string> unk_token;
    std::string continuing_subword_prefix;
    std::string end_of_word_suffix;
    bool fuse_unk = false;
    // Pieces outside the vocabulary become their bytes as "<0xAB>" tokens.
    bool byte_fallback = false;
};

class BpeModel {
public:
    // Errors: "unk_token `{}` is not in the vocabulary".
    static TextResult<BpeModel> create(BpeSettings settings);

    TextResult<void> encode(std::string_view word, std::vector<std::uint32_t>& ids) const;

private:
    explicit BpeModel(BpeSettings settings);

    BpeSettings m_settings;
    std::map<std::pair<std::string, std::string>, std::size_t, std::less<>> m_ranks;
};

}  // namespace tolvane::local_tts_codec
