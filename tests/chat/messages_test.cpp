// Messages: what add_message and insert_message store and return, the page
// of get_messages in time order, the rag_sources column in both directions,
// and the deletion of one message.

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/conversations.hpp"
#include "chat/messages.hpp"
#include "chat_fixture.hpp"
#include "infra/json/codec.hpp"
#include "support/app_result.hpp"

namespace tolvane::chat::testing {
namespace {

using nlohmann::json;
namespace codec = tolvane::json;
using tolvane::testing::error_of;
using tolvane::testing::value_of;

// Sources made here differ in index and id alone, so a mix-up of two shows in those fields. The
// content size, 10, is the length of the snippet.
RagSource source(std::int32_t index, std::string id) {
    return {.index = index,
            .source_type = "file",
            .source_id = std::move(id),
            .heading_context = "Chapter 1",
            .snippet = "It rained.",
            .char_offset = 40,
            .distance = 0.5,
            .content_size = 10};
}

// Gives each test an empty conversation made at the fixture's clock. `add` and `page` go through
// the commands and their JSON, while the tests call the `ops` functions directly where they need a
// clock or sources, which the command arguments here do not carry.
class Messages : public ChatStoreTest {
protected:
    void SetUp() override {
        ChatStoreTest::SetUp();
        conversation = value_of(ops::insert_conversation(project, "A", "creative", clock)).id;
    }
    // Returns the reply as text, so a test can print it when a check on the parsed form fails.
    std::string add(std::string_view role, std::string_view content) {
        return ok("add_message", json{{"projectId", project},
                                      {"conversationId", conversation},
                                      {"role", role},
                                      {"content", content}}
                                     .dump());
    }
    // Reads the member `conversation` at the time of the call, so a test can point it at another
    // id first. The 64-bit parameters let negative values through to the command as they are.
    json page(std::int64_t limit, std::int64_t offset) {
        return json::parse(ok("get_messages", json{{"projectId", project},
                                                   {"conversationId", conversation},
                                                   {"limit", limit},
                                                   {"offset", offset}}
                                                  .dump()));
    }
    // Keeps the order of the page, which is what the paging tests compare.
    std::vector<std::string> contents(const json& messages) {
        std::vector<std::string> out;
        for (const json& message : messages) out.push_back(message["content"]);
        return out;
    }
    std::string conversation;
};

// Empty role and content are accepted. Missing sources are a NULL in the column and an absent key
// in the JSON, not an empty list. The last check compares whole objects, so the reply of
// `add_message` and the later page have to agree in all fields.
TEST_F(Messages, AddMessageStoresAnyRoleAndContentWithoutSources) {
    const std::string reply = add("", "");
    const json added = json::parse(reply);
    EXPECT_TRUE(is_uuid_v4(added["id"].get<std::string>())) << reply;
    EXPECT_EQ(added["conversation_id"], conversation);
    EXPECT_EQ(added["role"], "");
    EXPECT_FALSE(added.contains("rag_sources")) << reply;
    EXPECT_EQ(column("SELECT rag_sources FROM messages"), std::vector<std::string>{"NULL"});
    EXPECT_EQ(page(-1, 0), json::array({added}));
}

// The refusal comes from the database's foreign key, and the count shows that no row was left
// behind.
TEST_F(Messages, AMessageNeedsItsConversation) {
    EXPECT_EQ(refused("add_message", json{{"projectId", project},
                                          {"conversationId", "no-such-id"},
                                          {"role", "user"},
                                          {"content", "Hi"}}
                                         .dump()),
              "Database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(column("SELECT COUNT(*) FROM messages"), std::vector<std::string>{"0"});
}

TEST_F(Messages, EveryMessageAdvancesItsConversation) {
    // Without this step the conversation's creation time could equal the message's, and the check
    // would hold even if nothing had been updated.
    clock.advance(std::chrono::milliseconds(1));
    const ChatMessage message =
        value_of(ops::insert_message(project, conversation, "user", "Hi", {}, clock));
    EXPECT_EQ(value_of(ops::get_conversation(project, conversation)).updated_at,
              message.created_at);
}

// An empty list given to `insert_message` comes back as no value at all, while a list of two is
// returned, stored and read again with the same content.
TEST_F(Messages, SourcesAreStoredOnlyWhenThereAreSome) {
    const ChatMessage none =
        value_of(ops::insert_message(project, conversation, "assistant", "plain", {}, clock));
    EXPECT_FALSE(none.rag_sources.has_value());

    const std::vector<RagSource> two{source(1, "a.md"), source(2, "b.md")};
    const ChatMessage cited =
        value_of(ops::insert_message(project, conversation, "assistant", "cited", two, clock));
    ASSERT_TRUE(cited.rag_sources.has_value());
    EXPECT_EQ(json::parse(codec::to_text(*cited.rag_sources)), json::parse(codec::to_text(two)));

    // Descending content puts "plain" before "cited", so the NULL comes first.
    EXPECT_EQ(column("SELECT rag_sources FROM messages ORDER BY content DESC"),
              (std::vector<std::string>{"NULL", codec::to_text(two)}));
    const auto read = value_of(ops::get_messages(project, conversation, -1, 0));
    ASSERT_EQ(read.size(), 2u);
    // The test does not move the clock between the two inserts, and still expects them back in the
    // order they were stored.
    EXPECT_EQ(codec::to_text(read[0]), codec::to_text(none));
    EXPECT_EQ(codec::to_text(read[1]), codec::to_text(cited));
}

// One page request and the contents it should give; `name` becomes the last part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct PageCase {
    std::string name;
    std::int64_t limit;
    std::int64_t offset;
    std::vector<std::string> contents;
};

class MessagePages : public Messages, public ::testing::WithParamInterface<PageCase> {};

TEST_P(MessagePages, FollowSqlitesLimitAndOffset) {
    // The first message sits on a whole second: "+00:00" sorts before ".001+00:00".
    for (const char* content : {"a", "b", "c"}) {
        value_of(ops::insert_message(project, conversation, "user", content, {}, clock));
        // Gives the three messages distinct times 1 ms apart. The order of the stored text agrees
        // with the order in time because `+` (0x2B) sorts before `.` (0x2E).
        clock.advance(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(contents(page(GetParam().limit, GetParam().offset)), GetParam().contents);
}

// With three messages stored, a limit of 0 gives nothing and a negative one means no limit, so -1
// with offset 1 gives b and c. A negative offset counts as 0, so 2 with -4 gives a and b. An
// offset of 3 skips all three rows, which is an empty page and not an error.
INSTANTIATE_TEST_SUITE_P(Pages, MessagePages,
                         ::testing::Values(PageCase{"All", 10, 0, {"a", "b", "c"}},
                                           PageCase{"NoLimit", 0, 0, {}},
                                           PageCase{"Unbounded", -1, 1, {"b", "c"}},
                                           PageCase{"FirstTwo", 2, 0, {"a", "b"}},
                                           PageCase{"Middle", 1, 1, {"b"}},
                                           PageCase{"PastTheEnd", 5, 3, {}},
                                           PageCase{"NegativeOffset", 2, -4, {"a", "b"}}),
                         [](const auto& param_info) { return param_info.param.name; });

// The first page is that of the fixture's own conversation, which must stay empty although the
// project holds a message elsewhere. An unknown id reads as an empty page too, in contrast to
// `add_message`, which refuses one.
TEST_F(Messages, OtherConversationsAndUnknownIdsGiveNothing) {
    const std::string other = value_of(ops::insert_conversation(project, "B", "creative")).id;
    value_of(ops::insert_message(project, other, "user", "elsewhere"));
    EXPECT_EQ(page(-1, 0), json::array());
    conversation = "no-such-id";
    EXPECT_EQ(page(-1, 0), json::array());
}

// 2147483648 is one more than a signed 32-bit integer holds. The command must refuse it and name
// the field instead of wrapping it to a negative limit, which would mean no limit at all. The
// request is made with `call` because a refusal is the expected reply here.
TEST_F(Messages, ArgumentsKeepTheirWidth) {
    const auto reply = call("get_messages", json{{"projectId", project},
                                                 {"conversationId", conversation},
                                                 {"limit", 2147483648},
                                                 {"offset", 0}}
                                                .dump());
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.text.find("`limit`"), std::string::npos) << reply.text;
}

// A raw text for the `rag_sources` column, and whether reading it should give sources.
struct StoredSourcesCase {
    std::string name;
    std::string stored;
    bool readable;
};

class StoredSources : public Messages, public ::testing::WithParamInterface<StoredSourcesCase> {};

// The first message keeps valid sources as a control. The second one's column is overwritten in
// SQL, because `insert_message` takes typed sources and could not store such text. The read must
// still succeed and return both messages; the unreadable text costs the second its sources and
// nothing else.
TEST_P(StoredSources, UnreadableTextMeansNoSourcesForThatMessageOnly) {
    const std::vector<RagSource> kept{source(1, "kept.md")};
    value_of(ops::insert_message(project, conversation, "assistant", "first", kept, clock));
    clock.advance(std::chrono::seconds(1));
    const ChatMessage second =
        value_of(ops::insert_message(project, conversation, "assistant", "second", {}, clock));
    // `this->` is needed: in its own initialiser a plain `db` would already mean the new variable.
    auto db = this->db();
    ASSERT_TRUE(db.execute("UPDATE messages SET rag_sources = ?1 WHERE id = ?2", GetParam().stored,
                           second.id));

    const auto read = value_of(ops::get_messages(project, conversation, -1, 0));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(codec::to_text(read[0].rag_sources), codec::to_text(kept));
    EXPECT_EQ(read[1].rag_sources.has_value(), GetParam().readable);
}

// Carries nulls for the heading, offset and distance and has no content size, yet it is readable
// inside an array, as the SpacesAround case shows.
const std::string ONE_SOURCE =
    R"({"index":1,"sourceType":"web","sourceId":"u","headingContext":null,"snippet":"s",)"
    R"("charOffset":null,"distance":null})";

// The text must be one JSON array with nothing but white space around it. A single bad element,
// such as one without a snippet or with a text for its index, discards the whole list, including
// the good source before it. Unknown keys are ignored, and the ExtraKey case also leaves out the
// heading, offset and distance, so those may be absent as well as null.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredSources,
    ::testing::Values(StoredSourcesCase{"NotJson", "not json", false},
                      StoredSourcesCase{"AnObject", ONE_SOURCE, false},
                      StoredSourcesCase{
                          "SecondLacksSnippet",
                          "[" + ONE_SOURCE + R"(,{"index":2,"sourceType":"web","sourceId":"v"}])",
                          false},
                      StoredSourcesCase{"WrongType",
                                        R"([{"index":"1","sourceType":"web","sourceId":"u",)"
                                        R"("snippet":"s"}])",
                                        false},
                      StoredSourcesCase{"TrailingText", "[" + ONE_SOURCE + "] x", false},
                      StoredSourcesCase{"SpacesAround", " \n[" + ONE_SOURCE + "]\t ", true},
                      StoredSourcesCase{"ExtraKey",
                                        R"([{"index":1,"sourceType":"web","sourceId":"u",)"
                                        R"("snippet":"s","rank":7}])",
                                        true}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(Messages, DeletingAMessageLeavesTheConversationAsItWas) {
    const ChatMessage kept =
        value_of(ops::insert_message(project, conversation, "user", "kept", {}, clock));
    // Separates the two messages in time, so that a deletion which set the conversation back to
    // the older message's time would be noticed below.
    clock.advance(std::chrono::seconds(1));
    const ChatMessage gone =
        value_of(ops::insert_message(project, conversation, "user", "gone", {}, clock));
    const std::string updated = value_of(ops::get_conversation(project, conversation)).updated_at;

    // The same id is deleted twice and then one that never existed; all three answer "null", so
    // deleting is repeatable and an unknown id is not an error.
    for (const std::string& id : {gone.id, gone.id, std::string("no-such-id")}) {
        EXPECT_EQ(ok("delete_message", json{{"projectId", project}, {"messageId", id}}.dump()),
                  "null");
    }
    EXPECT_EQ(contents(page(-1, 0)), std::vector<std::string>{kept.content});
    // Still the time of the deleted message: `updated_at` does not go back to that of the newest
    // one left.
    EXPECT_EQ(value_of(ops::get_conversation(project, conversation)).updated_at, updated);
}

// The message and the conversation's new time are not undone together. An error from
// `insert_message` therefore does not prove that nothing was stored, and a caller that simply
// repeats the call can store the message twice.
TEST_F(Messages, TheUpdateOfItsConversationCanFailAfterTheMessageIsStored) {
    // The trigger aborts updates of `conversations` and leaves inserts into `messages` alone, so
    // the failure falls exactly between the two steps.
    exec(
        "CREATE TRIGGER no_updates BEFORE UPDATE ON conversations "
        "BEGIN SELECT RAISE(ABORT, 'conversations are read-only'); END");
    EXPECT_EQ(error_of(ops::insert_message(project, conversation, "user", "Hi")),
              "Database error: conversations are read-only");
    EXPECT_EQ(column("SELECT content FROM messages"), std::vector<std::string>{"Hi"});
}

}  // namespace
}  // namespace tolvane::chat::testing
