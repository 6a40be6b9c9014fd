/*
 * Builds numbered reference entries in one layout: a header at the left margin, indented content
 * below it and a blank line after. Attachments go through a byte budget and start at the number
 * the caller gives, while the context block puts passages before web results and counts both from
 * 1. The prompt builder joins an instruction paragraph, a finished context and the message. It
 * does not count the entries itself, so the caller must pass the number the context really holds.
 */
#include "research/reference_prompt.hpp"

#include <algorithm>

#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"

namespace tolvane::research {
namespace {

constexpr std::string_view CHAT_SOURCE = "chat";
constexpr std::string_view UNTITLED_MEMORY = "Earlier conversation";
constexpr std::string_view INDENT = "    ";

// The indentation is what sets content apart from headers: a content line that itself reads "[3]
// [Source: x]" moves four columns in and does not stand where a header would.
void append_entry(std::string& out, std::string_view header, std::string_view content) {
    out += header;
    out += '\n';
    out += indent_block(content);
    out += "\n\n";
}

std::string chunk_header(std::uint64_t number, const knowledge::SearchResult& chunk) {
    std::string header = "[" + std::to_string(number) + "] ";
    // Chat passages show no source id, just their heading or the fallback title. Others show the
    // id, after the heading if there is one: "[2] [Source: Setup | doc-7]".
    if (chunk.source_type == CHAT_SOURCE) {
        header += "[Chat: ";
        header +=
            chunk.heading_context ? std::string_view(*chunk.heading_context) : UNTITLED_MEMORY;
    } else if (chunk.heading_context) {
        header += "[Source: " + *chunk.heading_context + " | " + chunk.source_id;
    } else {
        header += "[Source: " + chunk.source_id;
    }
    header += ']';
    return header;
}

// The end of the last character that begins before `limit`.
std::size_t cut_at(std::string_view text, std::size_t limit) {
    // With "abcé" (5 bytes) and limit 4, byte 4 is a continuation byte, so the end moves on to 5.
    // The cut may thus pass the limit by the rest of one character.
    std::size_t end = std::min(limit, text.size());
    while (end < text.size() && utf8::is_continuation_byte(text[end])) ++end;
    return end;
}

}  // namespace

std::size_t attachment_budget(std::uint64_t total_ram_gib) {
    if (total_ram_gib < 12) return 26'214;
    if (total_ram_gib < 16) return 52'428;
    return 104'857;
}

std::string indent_block(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    bool first = true;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        // The break goes in before each line but the first, so none is left at the end: "a\n\nb\n"
        // becomes "    a\n\n    b".
        if (!first) out += '\n';
        first = false;
        if (!line.empty()) {
            out += INDENT;
            out += line;
        }
        if (newline == std::string_view::npos) break;
        text.remove_prefix(newline + 1);
    }
    return out;
}

std::optional<AttachmentsBlock> build_attachments_block(
    std::span<const chat::ContextFilePayload> files, std::size_t budget,
    std::uint64_t first_number) {
    AttachmentsBlock block;
    // Counts content and the truncation note but not headers or indentation, so the finished block
    // can be larger than the budget.
    std::size_t used = 0;
    for (const chat::ContextFilePayload& file : files) {
        if (trim_unicode_space(file.content).empty()) continue;
        // Keeps the subtraction below from wrapping, since the count can pass the budget after a
        // cut.
        if (used >= budget) break;
        const std::size_t remaining = budget - used;
        std::string entry;
        if (file.content.size() <= remaining) {
            entry = file.content;
        } else {
            // With a budget of 100 and files of 60, 70 and 10 bytes, the second is cut at 40. That
            // and the note take the count past 100, so the third is left out.
            entry = std::string_view(file.content).substr(0, cut_at(file.content, remaining));
            entry += TRUNCATED_NOTE;
        }
        const std::string header =
            "[" + std::to_string(first_number + block.count) + "] [Attached: " + file.name + "]";
        append_entry(block.text, header, entry);
        used += entry.size();
        ++block.count;
    }
    if (block.count == 0) return std::nullopt;
    return block;
}

std::optional<std::string> build_context_block(std::span<const knowledge::SearchResult> chunks,
                                               std::span<const chat::WebResult> web_results) {
    if (chunks.empty() && web_results.empty()) return std::nullopt;
    std::string out(CONTEXT_OPEN);
    std::uint64_t number = 1;
    for (const knowledge::SearchResult& chunk : chunks) {
        append_entry(out, chunk_header(number++, chunk), chunk.content);
    }
    for (const chat::WebResult& result : web_results) {
        const std::string header = "[" + std::to_string(number++) + "] [Web: " + result.title + "]";
        append_entry(out, header, result.snippet + "\nURL: " + result.url);
    }
    out += CONTEXT_CLOSE;
    return out;
}

std::string build_rag_prompt(std::string_view message, std::string_view context,
                             std::size_t source_count) {
    std::string out = "Use the following reference material to help answer the question. ";
    if (source_count == 1) {
        out += "It contains exactly 1 source, numbered [1]";
    } else {
        const std::string count = std::to_string(source_count);
        out += "It contains exactly " + count + " sources, numbered [1] through [" + count + "]";
    }
    out +=
        ". Each source starts with a header line like \"[1] [Source: path]\" at the left margin; "
        "the indented lines beneath a header are that source's content. Cite sources by number "
        "(e.g. [1], [2]) when relevant. If something does not appear in a numbered source, do "
        "not attribute it to one.";
    out += "\n\n";
    out += context;
    out += "\n\n";
    out += message;
    return out;
}

}  // namespace tolvane::research
