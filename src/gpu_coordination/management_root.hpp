#pragma once
// Where a chat provider's management API lives. A filled-in management
// address wins and must be an http or https address with a host and without
// credentials, query or fragment (it is then used trimmed, without trailing
// slashes); one that does not qualify gives no root at all, never a fall-back.
// Otherwise the root is derived from the chat base address: trailing slashes
// removed, one trailing "/v1" removed (exactly those three characters), the
// trailing slashes removed again, and any user information cut out.
//
// Pure; any thread. Never fails: an unusable provider simply has no root.

#include <optional>
#include <string>

#include "chat_records/model_provider.hpp"

namespace tolvane::gpu_coordination {

std::optional<std::string> management_root(const chat::ModelProvider& provider);

}  // namespace tolvane::gpu_coordination
