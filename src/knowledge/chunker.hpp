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

// Drops every entry of `level` or deeper, then pushes (level, title): a new
// heading closes its siblings and everything below them.
void open_heading(HeadingStack& stack, int level, std::string title);

// One piece of a long section: its byte offset within the section's text.
struct TextPiece {
    std::size_t offset = 0;
    std::string text;

    friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

// The text under one heading trail, as an entry point collected it.
struct DocSection {
    std::string text;
    std::optional<std::string> heading_context;
    std::uint64_t start_offset = 0;
};

// Both return no chunks for a text that is empty after trimming white space.
std::vector<DocChunk> chunk_markdown(std::string_view text);
std::vector<DocChunk> chunk_fountain(std::string_view text);

// The shared tail of both entry points: a section that trims to nothing is
// skipped, one over 1500 bytes is split, every chunk's text is trimmed; then
// small chunks are merged and the list numbered from 0.
std::vector<DocChunk> chunks_from_sections(std::vector<DocSection> sections);

// Cuts a text into pieces of at most 1500 bytes at sentence ends; the pieces
// cover the text without overlap, and a sentence longer than that is one piece.
std::vector<TextPiece> split_long_text(std::string_view text);
// Folds every chunk under 200 bytes into a neighbour, joined by two line feeds.
std::vector<DocChunk> merge_small_chunks(std::vector<DocChunk> chunks);
// The titles joined by " > ", outermost first; nothing for an empty stack.
std::optional<std::string> heading_trail(const HeadingStack& stack);

}  // namespace tolvane::knowledge
