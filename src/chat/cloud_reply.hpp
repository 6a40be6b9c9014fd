#pragma once
// The reply of the cloud service: one authenticated chat-completion request
// ("/v1/chat/completions") with the user turn, the history, the context and,
// without reference material, the attached files; the answer's body read for
// its text. An answer 401 to a request that carried the stored token gets one
// refresh and one more attempt, whose answer is final.
//
// Errors (texts): "Failed to serialize chat request: {}"; the request's own
// ("Request timeout after 60000ms" and "Network error: {}", of the kind
// unavailable naming the cloud service; the cloud address's);
// the refresh's; "Authentication failed" (a 401 that the refresh did not
// mend); "Failed to get response: HTTP {status} - {body}".
// Threads: blocks; any but the main thread.

#include <string>

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "chat/prepared_prompt.hpp"
#include "chat_records/send_records.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::chat {

inline constexpr std::string_view CLOUD_CHAT_MODEL = "gpt-5.6-luna";
inline constexpr std::string_view CLOUD_CHAT_PATH = "/v1/chat/completions";

KindedResult<std::string> cloud_reply(const SendChatMessageInput& input,
                                      const PreparedPrompt& prompt, auth::AuthState& auth,
                                      const auth::AccountPlaces& places);

}  // namespace tolvane::chat
