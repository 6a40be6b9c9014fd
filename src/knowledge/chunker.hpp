#pragma once
// Cuts a document into the pieces the knowledge base embeds: sections under
// headings (each remembering the trail of headings above it), sections over
// 1500 bytes split at sentence ends, chunks under 200 bytes folded into a
// neighbour, the result numbered from 0. Markdown and plain text go through
// chunk_markdown, Fountain screenplays through chunk_fountain. Lengths and
// offsets count bytes of UTF-8.
//
// Errors: none; pure. Threads: any.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::knowledge {

struct DocChunk {
    std::string content;
    // The open headings' titles, outermost first, joined by " > ".
    std::optional<std::string> heading_context;
    // Byte offset of the chunk's start: in the source text for markdown, in
    // the rendered screenplay lines for Fountain.
    std::uint64_t char_offset = 0;
    std::uint64_t chunk_index = 0;

    friend bool operator==(const DocChunk&, const DocChunk&) = default;
};

struct HeadingEntry {
    int level = 0;
    std::string title;

    friend bool operator==(const HeadingEntry&, const HeadingEntry&) = default;
};
// Outermost first.
using HeadingStack = std::vector<HeadingEntry>;

// One piece of a long section: its byte offset within the section's text.
struct TextPiece {
    std::size_t offset = 0;
    std::string text;

    friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

std::vector<DocChunk> chunk_markdown(std::string_view text);
std::vector<DocChunk> chunk_fountain(std::string_view text);

std::vector<TextPiece> split_long_text(std::string_view text);
std::vector<DocChunk> merge_small_chunks(std::vector<DocChunk> chunks);
std::optional<std::string> heading_trail(const HeadingStack& stack);

}  // namespace tolvane::knowledge
