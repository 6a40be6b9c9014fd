/*
 * Turns a chat request into a reply whose text and form a shared script decides. complete() checks
 * the bearer token, parses the body and finds the last user turn; only then does it copy the
 * script's answer, fill in the echo where no text is set, log the request and pass the text to
 * reply_in(). A refused request therefore leaves no log entry. ChatScript is the state shared with
 * whoever scripts the route, and its mutex guards the answer.
 */
#include "cloud/chat_service.hpp"

#include <utility>
#include <vector>

#include "cloud/cloud_refusal.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::standins::cloud {
namespace {

bool is_blank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The text cut after each run of blanks, so the pieces join back to the text.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        // For "Hi there" the first blank after the word is at 2 and the next word starts at 3, so
        // the piece is "Hi ". Leading blanks stay with the first word, and a text of blanks alone
        // comes out as one piece.
        std::size_t end = text.find_first_of(" \n", text.find_first_not_of(" \n"));
        end = text.find_first_not_of(" \n", end);
        if (end == std::string_view::npos) end = text.size();
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return words;
}

StandinReply reply_in(ChatReplyForm form, const std::string& text) {
    switch (form) {
        case ChatReplyForm::ContentEvents: {
            std::string body;
            for (std::string_view word : words_of(text)) {
                body += json::to_text(ChatEvent{"content", std::string(word)}) + "\n";
            }
            // Follows even an empty text, which gives no content events at all.
            body += json::to_text(ChatEvent{"done", std::nullopt}) + "\n";
            return {200, {{"Content-Type", "application/x-ndjson"}}, std::move(body)};
        }
        case ChatReplyForm::Completion:
            return StandinReply::json(
                200, json::to_text(ChatCompletionAnswer{{{0, {"assistant", text}}}}));
        case ChatReplyForm::TopLevelContent:
            return StandinReply::json(200, json::to_text(ChatContentAnswer{text}));
    }
    std::unreachable();
}

const ChatTurn* last_user_turn(const ChatCompletionRequest& request) {
    for (auto turn = request.messages.rbegin(); turn != request.messages.rend(); ++turn) {
        if (turn->role == "user") return &*turn;
    }
    return nullptr;
}

StandinReply complete(AccountService& accounts, ChatScript& script, const StandinRequest& request) {
    auto user = accounts.bearer_user(request);
    if (!user) return bad_bearer();
    auto body = json::from_text<ChatCompletionRequest>(request.body);
    if (!body) return bad_body();
    const ChatTurn* turn = last_user_turn(*body);
    if (turn == nullptr) return refusal(400, "No user message");
    const ChatAnswer answer = script.answer();
    std::string text = answer.text.value_or(echo_reply(turn->content));
    // turn points into body, so the text has to be built before body is moved into the log.
    script.log().record({std::move(*user), std::move(*body)});
    return reply_in(answer.form, text);
}

}  // namespace

void ChatScript::answer_with(ChatAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
}

ChatAnswer ChatScript::answer() const {
    std::lock_guard lock(m_mutex);
    return m_answer;
}

std::string echo_reply(std::string_view user_turn) {
    std::string_view last;
    while (!user_turn.empty()) {
        const std::size_t newline = user_turn.find('\n');
        const std::string_view line = user_turn.substr(0, newline);
        if (!is_blank(line)) last = line;
        // Without this stop npos + 1 would wrap to 0, nothing would be cut off and the loop would
        // not end.
        if (newline == std::string_view::npos) break;
        user_turn.remove_prefix(newline + 1);
    }
    const std::size_t start = last.find_first_not_of(" \t");
    const std::size_t end = last.find_last_not_of(" \t\r");
    // In "  ok \r" start is 2 and end is 3, so two characters remain. If no line had text, last is
    // still empty and the reply quotes nothing.
    if (start != std::string_view::npos) last = last.substr(start, end - start + 1);
    return "You wrote: \"" + std::string(last) + "\"";
}

void add_chat_routes(RouteTable& routes, const std::shared_ptr<AccountService>& accounts,
                     std::shared_ptr<ChatScript> script) {
    routes.add("POST", std::string(CHAT_PATH),
               [accounts, script = std::move(script)](const StandinRequest& request) {
                   return complete(*accounts, *script, request);
               });
}

}  // namespace tolvane::standins::cloud
