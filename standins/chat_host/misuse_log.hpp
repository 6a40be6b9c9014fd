#pragma once
// Requests a careful client never makes of a chat host, flagged as they
// arrive so a test can tell why the host refused one: credentials on a
// management route, an unload body that is not the exact one, and a redirect
// that was followed. A flag never keeps a credential's value.

#include <string>

#include "shared/entry_log.hpp"

namespace tolvane::standins::chat_host {

enum class MisuseKind {
    CredentialSent,     // an Authorization header on a management route
    InexactUnloadBody,  // a POST to the chat route whose body is not unload_body()
    FollowedRedirect,   // a request to where a redirect of the host pointed
};

struct Misuse {
    MisuseKind kind;
    std::string method;
    std::string path;

    bool operator==(const Misuse&) const = default;
};

using MisuseLog = EntryLog<Misuse>;

}  // namespace tolvane::standins::chat_host
