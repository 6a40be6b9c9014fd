#include "auth/auth_events.hpp"

#include <memory>
#include <mutex>

#include "auth/auth_log.hpp"

namespace tolvane::auth {
namespace {

// The emitter is copied out under the lock and called without it, so an
// emit may take as long as the sink needs.
struct InstalledEmitter {
    std::mutex mutex;
    std::shared_ptr<const AuthEventEmitter> emitter;
};

InstalledEmitter& installed() {
    static InstalledEmitter slot;
    return slot;
}

}  // namespace

void set_auth_event_emitter(AuthEventEmitter emitter) {
    auto shared = emitter ? std::make_shared<const AuthEventEmitter>(std::move(emitter)) : nullptr;
    const std::lock_guard lock(installed().mutex);
    installed().emitter = std::move(shared);
}

void emit_auth_event(AuthEvent event) {
    std::shared_ptr<const AuthEventEmitter> emitter;
    {
        const std::lock_guard lock(installed().mutex);
        emitter = installed().emitter;
    }
    TextResult<void> sent =
        emitter ? (*emitter)(event) : std::unexpected<std::string>("no event emitter installed");
    if (!sent) auth_log("ERROR", "EVENT_EMIT_FAILED", sent.error());
}

}  // namespace tolvane::auth
