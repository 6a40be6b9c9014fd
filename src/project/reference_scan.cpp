#include "project/reference_scan.hpp"

#include "infra/regex.hpp"

namespace tolvane::project {

namespace {

// Unicode's \w, spelled out: PCRE2's own \w (even with UCP) is letters,
// numbers and "_" only, which misses marks and join controls and takes in
// non-decimal numbers such as "²".
#define TOLVANE_WORD_CHARACTERS R"(\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\x{200C}\x{200D})"

constexpr std::string_view MENTION_PATTERN =
    "@([" TOLVANE_WORD_CHARACTERS "/-]+(?:\\.[" TOLVANE_WORD_CHARACTERS "]+)*)";

#undef TOLVANE_WORD_CHARACTERS

bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string snippet_around(std::string_view content, std::size_t begin, std::size_t end) {
    std::size_t from = begin > MENTION_CONTEXT_BYTES ? begin - MENTION_CONTEXT_BYTES : 0;
    std::size_t to = std::min(content.size(), end + MENTION_CONTEXT_BYTES);
    // A bound inside a character moves outward so the snippet stays valid text.
    while (from > 0 && is_continuation_byte(content[from])) --from;
    while (to < content.size() && is_continuation_byte(content[to])) ++to;
    return std::string(content.substr(from, to - from));
}

}  // namespace

const regex::Regex& mention_pattern() {
    static const regex::Regex pattern = regex::Regex::compile_constant(MENTION_PATTERN);
    return pattern;
}

std::vector<ParsedReference> find_mentions(std::string_view content) {
    std::vector<ParsedReference> mentions;
    // One pass of replace_all validates the text once; repeated finds from
    // later offsets would validate the rest of it again for every mention.
    // The copy it builds is dropped.
    (void)mention_pattern().replace_all(content, [&](const regex::Match& match, std::string&) {
        mentions.push_back(
            ParsedReference{.reference = std::string(match.whole()),
                            .target_path = std::string(match.group(1)),
                            .context = snippet_around(content, match.begin(), match.end())});
    });
    return mentions;
}

}  // namespace tolvane::project
