/*
 * Turns a document into speakable text by a chain of replacements, each working on the result of
 * the one before. Skip blocks go first, so mentions inside them are never worded, and the ends are
 * trimmed last.
 */
#include "documents/speech_text.hpp"

#include "documents/fountain_text.hpp"
#include "infra/regex.hpp"
#include "infra/unicode_space.hpp"
#include "project/reference_scan.hpp"

namespace tolvane::documents {

namespace {

// "\s" in its Unicode sense; "(?s)" lets the block span lines.
const regex::Regex& skip_block_pattern() {
    static const regex::Regex pattern =
        regex::Regex::compile_constant(R"((?s)<!--\p{White_Space}*TTS:SKIP\p{White_Space}*-->.*?)"
                                       R"(<!--\p{White_Space}*/TTS:SKIP\p{White_Space}*-->)");
    return pattern;
}

const regex::Regex& blank_lines_pattern() {
    static const regex::Regex pattern = regex::Regex::compile_constant("\n{3,}");
    return pattern;
}

// The file name of a mentioned path without its extensions; a handle as it is.
std::string_view spoken_mention(std::string_view mention) {
    // The folders go before the dot is looked for, so "v1.2/ideas.draft.md" gives "ideas" and not
    // "v1".
    if (const std::size_t slash = mention.rfind('/'); slash != std::string_view::npos) {
        mention.remove_prefix(slash + 1);
    }
    return mention.substr(0, mention.find('.'));
}

}  // namespace

std::string prepare_speech_text(std::string_view content) {
    const std::string unskipped =
        skip_block_pattern().replace_all(content, [](const regex::Match&, std::string&) {});
    const std::string worded = project::mention_pattern().replace_all(
        unskipped,
        [](const regex::Match& match, std::string& out) { out += spoken_mention(match.group(1)); });
    // Must follow the removals, which can join line feeds: two before a skip block and two after
    // it leave four in a row, shortened here to two.
    const std::string collapsed = blank_lines_pattern().replace_all(
        worded, [](const regex::Match&, std::string& out) { out += "\n\n"; });
    return std::string(trim_unicode_space(collapsed));
}

Result<std::string> get_tts_content(std::string_view content) {
    return prepare_speech_text(content);
}

}  // namespace tolvane::documents
