#pragma once
// The visible text of a local chat reply on the event channel, one
// "chat:token" event per piece (its payload a JSON string), in the order it is
// generated. The events rank above this module, so the set-up hook installs
// the emitter that reaches them; until then, and whenever it fails, a piece
// is dropped and the reply goes on.
//
// Threads: any; installing and emitting may race safely.

#include <functional>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::local_llm {

inline constexpr std::string_view CHAT_TOKEN_EVENT = "chat:token";

using ChatTokenEmitter = std::function<TextResult<void>(std::string_view piece)>;

// Replaces the emitter; an empty one drops pieces again.
void set_chat_token_emitter(ChatTokenEmitter emitter);

void emit_chat_token(std::string_view piece);

}  // namespace tolvane::local_llm
