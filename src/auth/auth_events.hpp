#pragma once
// How the account tells the interface what happened: emit_auth_event sends
// one "auth-event". The typed events rank above this module, so the set-up
// hook installs the emitter that reaches them; until it does, and whenever
// the emitter fails, the event is dropped with an ERROR line (code
// EVENT_EMIT_FAILED). No account operation fails or waits because of it.
//
// Threads: any; installing and emitting may race safely.

#include <functional>

#include "auth/records.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

// Sends one event; the error text says why it could not be sent.
using AuthEventEmitter = std::function<TextResult<void>(const AuthEvent& event)>;

// Replaces the emitter; an empty one drops events again.
void set_auth_event_emitter(AuthEventEmitter emitter);

void emit_auth_event(AuthEvent event);

}  // namespace tolvane::auth
