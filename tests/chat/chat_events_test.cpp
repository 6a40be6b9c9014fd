/*
 * Installs a sender that records each event's name and JSON, sends one event of each tested kind
 * through a SendEvents, and compares the whole record at the end. The sender is set by a free
 * function and not on SendEvents, so it must be in place before the events go out and must be
 * taken away again afterwards.
 */
#include "chat/chat_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tolvane::chat {
namespace {

TEST(ChatEvents, EveryEventNamesItsProjectAndConversation) {
    std::vector<std::pair<std::string, std::string>> sent;
    set_chat_event_sender([&sent](std::string_view name, std::string json) -> TextResult<void> {
        sent.emplace_back(name, std::move(json));
        return {};
    });
    const SendEvents events("novel", "c-1");
    events.thinking();
    // The quote inside the token shows that the text is escaped for JSON.
    events.token("Hel\"lo");
    events.sources({{.index = 1, .source_type = "file", .source_id = "a.md", .snippet = "x"}});
    // An empty function removes the sender, which holds a reference to the local `sent`. The token
    // sent next must leave no fourth entry.
    set_chat_event_sender({});
    events.token("dropped once the sender is gone");

    EXPECT_EQ(
        sent,
        (std::vector<std::pair<std::string, std::string>>{
            {"chat:thinking", R"({"projectId":"novel","conversationId":"c-1","thinking":true})"},
            {"chat:token", R"({"projectId":"novel","conversationId":"c-1","token":"Hel\"lo"})"},
            {"rag:sources",
             R"({"projectId":"novel","conversationId":"c-1","sources":[{"index":1,)"
             R"("sourceType":"file","sourceId":"a.md","headingContext":null,"snippet":"x",)"
             R"("charOffset":null,"distance":null}]})"}}));
}

}  // namespace
}  // namespace tolvane::chat
