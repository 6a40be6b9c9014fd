#include "auth/auth_events.hpp"

#include <utility>

#include "auth/auth_log.hpp"
#include "infra/emitter_slot.hpp"

namespace tolvane::auth {
namespace {

EmitterSlot<AuthEvent>& installed() {
    static EmitterSlot<AuthEvent> slot;
    return slot;
}

}  // namespace

void set_auth_event_emitter(AuthEventEmitter emitter) {
    installed().install(std::move(emitter));
}

void emit_auth_event(AuthEvent event) {
    const TextResult<void> sent = installed().emit(event);
    if (!sent) auth_log("ERROR", "EVENT_EMIT_FAILED", sent.error());
}

}  // namespace tolvane::auth
