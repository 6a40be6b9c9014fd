#pragma once
// The chat route of the cloud stand-in, behind the account routes' bearer
// tokens:
//
//   POST /v1/chat/completions  ChatCompletionRequest (chat_messages.hpp)
//                              → 200 the reply in the form the script names:
//     ContentEvents    one JSON line {"type":"content","data":…} per word, then {"type":"done"}
//     Completion       {"choices":[{"index":0,"message":{"role":"assistant","content":…}}]}
//     TopLevelContent  {"content":…}
//
// Unless a test scripts the text, the reply echoes the last line of the
// request's last user turn, so a real run shows a sensible answer. Each
// accepted request is noted in the chat log with the user its bearer token
// belongs to. Refusals carry {"error":{"message":…}}: 400 a body that is no
// such request or has no user turn; 401 a missing, unknown or expired bearer
// token. Scripted statuses, delays and broken answers are the server's, as on
// every route.
//
// Threads: any; the script takes its own lock.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/account_service.hpp"
#include "cloud/chat_messages.hpp"
#include "shared/entry_log.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::cloud {

inline constexpr std::string_view CHAT_PATH = "/v1/chat/completions";

enum class ChatReplyForm { ContentEvents, Completion, TopLevelContent };

struct ChatAnswer {
    ChatReplyForm form = ChatReplyForm::ContentEvents;
    // nullopt: the echo of the user turn.
    std::optional<std::string> text;
};

// One accepted request as the route read it.
struct ChatEntry {
    std::string bearer_user;
    ChatCompletionRequest request;
};

using ChatLog = EntryLog<ChatEntry>;

// What the chat route answers and what it noticed, shared by the route and
// the test that scripts it.
class ChatScript {
public:
    // Every answer from now on.
    void answer_with(ChatAnswer answer);
    ChatAnswer answer() const;
    ChatLog& log() { return m_log; }

private:
    mutable std::mutex m_mutex;
    ChatAnswer m_answer;
    ChatLog m_log;
};

// The default reply to a user turn: `You wrote: "<its last non-blank line>"`.
std::string echo_reply(std::string_view user_turn);

void add_chat_routes(RouteTable& routes, const std::shared_ptr<AccountService>& accounts,
                     std::shared_ptr<ChatScript> script);

}  // namespace tolvane::standins::cloud
