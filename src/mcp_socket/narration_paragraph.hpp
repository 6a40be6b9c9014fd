#pragma once
// A stored narration row as the narration listing answers it (the record is
// shared with the sidecar).

#include <string>
#include <unordered_map>

#include "audio/records.hpp"
#include "mcp_wire/records/narration_paragraph.hpp"

namespace tolvane::mcp_socket {

// Paragraph id to the current paragraph text hash, one entry per paragraph of
// the document's editor sidecar; empty when it has no usable sidecar.
using ParagraphHashMap = std::unordered_map<std::string, std::string>;

// A "rendered" row whose paragraph is in `current_hashes` under another hash
// (compared byte for byte) comes out "stale"; every other row keeps its
// status. Only this answer changes: nothing is written back. The stored
// audio name becomes its absolute path in the row's project's audio folder,
// as image paths are answered. Never fails; any thread.
wire::NarrationParagraph to_narration_paragraph(audio::ParagraphAudio row,
                                                const ParagraphHashMap& current_hashes);

}  // namespace tolvane::mcp_socket
