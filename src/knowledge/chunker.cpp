#include "knowledge/chunker.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "infra/unicode_space.hpp"

namespace tolvane::knowledge {
namespace {

// Long enough to carry a paragraph or two, short enough to embed as one thought.
constexpr std::size_t LARGEST_SECTION = 1500;
// Below this a chunk carries too little to be found on its own.
constexpr std::size_t SMALL_CHUNK = 200;
constexpr std::string_view TRAIL_SEPARATOR = " > ";
constexpr std::string_view MERGE_SEPARATOR = "\n\n";
constexpr int DEEPEST_MARKDOWN_HEADING = 4;

std::string_view without_leading_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = space_length_at(text, begin, SpaceSet::WhiteSpace);
        if (length == 0) break;
        begin += length;
    }
    return text.substr(begin);
}

std::size_t leading_number_signs(std::string_view text) {
    return std::min(text.find_first_not_of('#'), text.size());
}

// One to four number signs and a space, after any leading white space; deeper
// headings read as body text.
std::optional<int> heading_level(std::string_view line) {
    const std::string_view rest = without_leading_space(line);
    const std::size_t signs = leading_number_signs(rest);
    if (signs == 0 || signs > DEEPEST_MARKDOWN_HEADING || signs == rest.size() ||
        rest[signs] != ' ')
        return std::nullopt;
    return static_cast<int>(signs);
}

// The signs are stripped from the line's very first character only, so an
// indented heading keeps them in its title.
std::string heading_title(std::string_view line) {
    line.remove_prefix(leading_number_signs(line));
    return std::string(trim_unicode_space(line));
}

bool ends_sentence(char c) {
    return c == '.' || c == '!' || c == '?';
}

// Tabs are left out on purpose: a tab after a period is layout, not a sentence gap.
bool is_sentence_gap(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// Each sentence keeps the gap that follows its end, so the sentences cover the text.
std::vector<std::string_view> sentences_of(std::string_view text) {
    std::vector<std::string_view> sentences;
    std::size_t start = 0;
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (!ends_sentence(text[at]) || !is_sentence_gap(text[at + 1])) continue;
        std::size_t end = at + 1;
        while (end < text.size() && is_sentence_gap(text[end])) ++end;
        sentences.push_back(text.substr(start, end - start));
        start = end;
        at = end - 1;
    }
    if (start < text.size()) sentences.push_back(text.substr(start));
    return sentences;
}

void append_merged(DocChunk& into, std::string_view content) {
    into.content += MERGE_SEPARATOR;
    into.content += content;
}

}  // namespace

void open_heading(HeadingStack& stack, int level, std::string title) {
    std::erase_if(stack, [level](const HeadingEntry& entry) { return entry.level >= level; });
    stack.push_back({.level = level, .title = std::move(title)});
}

std::optional<std::string> heading_trail(const HeadingStack& stack) {
    if (stack.empty()) return std::nullopt;
    std::string trail = stack.front().title;
    for (auto entry = std::next(stack.begin()); entry != stack.end(); ++entry) {
        trail += TRAIL_SEPARATOR;
        trail += entry->title;
    }
    return trail;
}

std::vector<TextPiece> split_long_text(std::string_view text) {
    std::vector<TextPiece> pieces;
    TextPiece current;
    std::size_t next_offset = 0;
    for (const std::string_view sentence : sentences_of(text)) {
        if (!current.text.empty() && current.text.size() + sentence.size() > LARGEST_SECTION)
            pieces.push_back(std::exchange(current, TextPiece{.offset = next_offset, .text = {}}));
        current.text += sentence;
        next_offset += sentence.size();
    }
    if (!current.text.empty()) pieces.push_back(std::move(current));
    return pieces;
}

std::vector<DocChunk> merge_small_chunks(std::vector<DocChunk> chunks) {
    std::vector<DocChunk> merged;
    merged.reserve(chunks.size());
    for (DocChunk& chunk : chunks) {
        if (merged.empty() || merged.back().content.size() >= SMALL_CHUNK) {
            merged.push_back(std::move(chunk));
            continue;
        }
        // The absorbed chunk's headings are the more specific ones.
        append_merged(merged.back(), chunk.content);
        if (chunk.heading_context) merged.back().heading_context = std::move(chunk.heading_context);
    }
    if (merged.size() > 1 && merged.back().content.size() < SMALL_CHUNK) {
        const DocChunk last = std::move(merged.back());
        merged.pop_back();
        append_merged(merged.back(), last.content);
    }
    return merged;
}

std::vector<DocChunk> chunks_from_sections(std::vector<DocSection> sections) {
    std::vector<DocChunk> chunks;
    for (DocSection& section : sections) {
        const std::string_view trimmed = trim_unicode_space(section.text);
        if (trimmed.empty()) continue;
        if (section.text.size() <= LARGEST_SECTION) {
            chunks.push_back({.content = std::string(trimmed),
                              .heading_context = std::move(section.heading_context),
                              .char_offset = section.start_offset,
                              .chunk_index = 0});
            continue;
        }
        for (const TextPiece& piece : split_long_text(section.text)) {
            chunks.push_back({.content = std::string(trim_unicode_space(piece.text)),
                              .heading_context = section.heading_context,
                              .char_offset = section.start_offset + piece.offset,
                              .chunk_index = 0});
        }
    }
    chunks = merge_small_chunks(std::move(chunks));
    for (std::size_t index = 0; index < chunks.size(); ++index) chunks[index].chunk_index = index;
    return chunks;
}

std::vector<DocChunk> chunk_markdown(std::string_view text) {
    if (trim_unicode_space(text).empty()) return {};
    std::vector<DocSection> sections;
    HeadingStack stack;
    DocSection current;
    // Counts each line once without its carriage return, so with CRLF line
    // ends it runs one byte behind the source per line.
    std::uint64_t offset = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        if (end < text.size() && line.ends_with('\r')) line.remove_suffix(1);
        at = end + 1;
        if (const std::optional<int> level = heading_level(line)) {
            // White space alone still makes a section; the chunking step drops it.
            if (!current.text.empty()) sections.push_back(std::move(current));
            open_heading(stack, *level, heading_title(line));
            current = {.text = {}, .heading_context = heading_trail(stack), .start_offset = offset};
        }
        current.text += line;
        current.text += '\n';
        offset += line.size() + 1;
    }
    if (!current.text.empty()) sections.push_back(std::move(current));
    return chunks_from_sections(std::move(sections));
}

}  // namespace tolvane::knowledge
