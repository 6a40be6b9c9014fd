#include "local_llm/chat_token_events.hpp"

#include <utility>

#include "infra/emitter_slot.hpp"

namespace tolvane::local_llm {
namespace {

EmitterSlot<std::string_view>& installed() {
    static EmitterSlot<std::string_view> slot;
    return slot;
}

}  // namespace

void set_chat_token_emitter(ChatTokenEmitter emitter) {
    installed().install(std::move(emitter));
}

void emit_chat_token(std::string_view piece) {
    // A lost piece only leaves a gap in the live view; the finished reply is whole.
    (void)installed().emit(piece);
}

}  // namespace tolvane::local_llm
