#pragma once
// The user turn a reply backend sends: the user's message itself, or the
// prompt that wraps it with its reference material; the sources numbered into
// that material; and whether there is any (a backend then leaves out the
// history, which the material stands in for).

#include <string>
#include <vector>

#include "chat_records/records.hpp"

namespace tolvane::chat {

struct PreparedPrompt {
    std::string text;
    std::vector<RagSource> sources;
    bool has_context = false;
};

inline constexpr std::string_view DEFAULT_SYSTEM_PROMPT = "You are a helpful writing assistant.";

}  // namespace tolvane::chat
