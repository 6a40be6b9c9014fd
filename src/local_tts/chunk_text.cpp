#include "local_tts/chunk_text.hpp"

#include "infra/unicode_space.hpp"

namespace tolvane::local_tts {
namespace {

std::string_view trim(std::string_view text) {
    return trim_unicode_space(text, SpaceSet::WhiteSpace);
}

constexpr bool is_sentence_end(char c) {
    return c == '.' || c == '!' || c == '?' || c == ';';
}

// The trimmed sentences of a text, as views into it. A mark ends a sentence
// only when whitespace follows it; the whitespace opens the next one.
std::vector<std::string_view> split_sentences(std::string_view text) {
    std::vector<std::string_view> sentences;
    std::size_t start = 0;
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (is_sentence_end(text[at]) && space_length_at(text, at + 1, SpaceSet::WhiteSpace) > 0) {
            sentences.push_back(trim(text.substr(start, at + 1 - start)));
            start = at + 1;
        }
    }
    if (const std::string_view last = trim(text.substr(start)); !last.empty()) {
        sentences.push_back(last);
    }
    return sentences;
}

constexpr std::string_view EM_DASH = "\xE2\x80\x94";
constexpr std::string_view EN_DASH = "\xE2\x80\x93";

// The length of the split character (",", "—" or "–") at text[at], or 0.
std::size_t split_length_at(std::string_view text, std::size_t at) {
    if (text[at] == ',') return 1;
    const std::string_view rest = text.substr(at);
    return rest.starts_with(EM_DASH) || rest.starts_with(EN_DASH) ? EM_DASH.size() : 0;
}

// An over-long sentence cut at its split characters; the trimmed parts are
// rejoined with ", " as long as a sub-chunk stays within the limit.
void split_long_sentence(std::string_view sentence, std::size_t limit,
                         std::vector<std::string>& chunks) {
    std::string sub;
    const auto add_part = [&](std::string_view part) {
        part = trim(part);
        if (part.empty()) return;
        if (sub.empty()) {
            if (part.size() <= limit) {
                sub = part;
            } else {
                chunks.emplace_back(part);
            }
        } else if (sub.size() + 2 + part.size() <= limit) {
            sub += ", ";
            sub += part;
        } else {
            chunks.push_back(std::move(sub));
            sub = part;
        }
    };
    std::size_t start = 0;
    for (std::size_t at = 0; at < sentence.size();) {
        if (const std::size_t length = split_length_at(sentence, at)) {
            add_part(sentence.substr(start, at - start));
            at += length;
            start = at;
        } else {
            ++at;
        }
    }
    add_part(sentence.substr(start));
    if (!sub.empty()) chunks.push_back(std::move(sub));
}

}  // namespace

std::vector<std::string> chunk_text(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return {std::string(text)};

    std::vector<std::string> chunks;
    std::string current;
    for (const std::string_view sentence : split_sentences(text)) {
        // The joining space is not counted, so a chunk never passes the limit.
        if (current.size() + sentence.size() < limit) {
            if (!current.empty()) current += ' ';
            current += sentence;
            continue;
        }
        if (!current.empty()) {
            chunks.push_back(std::move(current));
            current.clear();
        }
        if (sentence.size() < limit) {
            current = sentence;
        } else {
            split_long_sentence(sentence, limit, chunks);
        }
    }
    if (!current.empty()) chunks.push_back(std::move(current));
    return chunks;
}

}  // namespace tolvane::local_tts
