#pragma once
// The user turn that wraps a message's reference material for the model: the
// attached files under a byte budget, the knowledge passages and the web
// results, each an entry "[n] [...]" with its content indented by four
// spaces, and the instruction paragraph that says how to cite them. Numbers
// run on from attachments to passages to web results, as the sources of the
// reply are numbered.
//
// Pure text; nothing here fails. Threads: any.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "chat_records/send_records.hpp"
#include "chat_records/web_result.hpp"
#include "knowledge/records.hpp"

namespace tolvane::research {

inline constexpr std::string_view CONTEXT_OPEN = "<context>\n";
inline constexpr std::string_view CONTEXT_CLOSE = "</context>";
inline constexpr std::string_view TRUNCATED_NOTE =
    "\n[... truncated — file too large for local model context]";

// The attachment text allowed on a machine with this much memory (whole GiB).
std::size_t attachment_budget(std::uint64_t total_ram_gib);

// Every non-empty line gets four spaces in front; "\r\n" counts as "\n", a
// final line break adds no empty line, and no line break is added at the end.
std::string indent_block(std::string_view text);

struct AttachmentsBlock {
    std::string text;
    // How many files it holds, numbered from the first number on.
    std::size_t count = 0;
};

// Files with blank content are skipped without a number; once the budget is
// spent the rest are left out, and the file that crosses it is cut (on a
// character boundary) and carries TRUNCATED_NOTE. nullopt when no file made it.
std::optional<AttachmentsBlock> build_attachments_block(
    std::span<const chat::ContextFilePayload> files, std::size_t budget,
    std::uint64_t first_number);

// The passages, then the web results, numbered from 1 and wrapped in
// CONTEXT_OPEN and CONTEXT_CLOSE; nullopt when both lists are empty.
std::optional<std::string> build_context_block(std::span<const knowledge::SearchResult> chunks,
                                               std::span<const chat::WebResult> web_results);

// The instruction paragraph naming `source_count` sources, the context and the message.
std::string build_rag_prompt(std::string_view message, std::string_view context,
                             std::size_t source_count);

}  // namespace tolvane::research
