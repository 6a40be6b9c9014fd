// Conversations through their commands: creation and its style, the order of
// the list, the lookup, the writing-style change, and the deletion with its
// side work in the summary folder and the knowledge base.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "chat/conversations.hpp"
#include "chat/messages.hpp"
#include "chat/summaries.hpp"
#include "chat_fixture.hpp"
#include "infra/paths.hpp"
#include "infra/time_format.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/knowledge_db.hpp"
#include "support/app_result.hpp"

namespace tolvane::chat::testing {
namespace {

using nlohmann::json;
using tolvane::testing::value_of;

// Builds the JSON arguments the conversation commands take, always with the fixture's own project,
// so that tests state only the values they vary.
class Conversations : public ChatStoreTest {
protected:
    // Returns the new id taken from the command's reply, as a caller of the command would get it.
    std::string create(std::string title) {
        return json::parse(
            ok("create_conversation", json{{"projectId", project}, {"title", title}}.dump()))["id"];
    }
    std::string style_args(std::string_view conversation, std::string_view style) const {
        return json{
            {"projectId", project}, {"conversationId", conversation}, {"writingStyle", style}}
            .dump();
    }
    std::string ids_args(std::string_view conversation) const {
        return json{{"projectId", project}, {"conversationId", conversation}}.dump();
    }
};

// One given style and the style that must be stored for it.
struct CreateCase {
    std::string name;
    // An empty optional and a JSON null are different inputs: the first leaves the key out, the
    // second sends it with null. Both must end as "creative".
    std::optional<json> style;  // none: the key is left out
    std::string stored;
};

class CreateConversation : public Conversations,
                           public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateConversation, StoresTheGivenStyleUncheckedOrCreative) {
    json args{{"projectId", project}, {"title", "Act One"}};
    if (GetParam().style) args["writingStyle"] = *GetParam().style;
    const json made = json::parse(ok("create_conversation", args.dump()));

    EXPECT_TRUE(is_uuid_v4(made["id"].get<std::string>())) << made;
    EXPECT_EQ(made["project_id"], project);
    EXPECT_EQ(made["title"], "Act One");
    EXPECT_EQ(made["writing_style"], GetParam().stored);
    // Both times come from one moment at creation, so a later change can be told by `updated_at`
    // moving away from `created_at`.
    EXPECT_EQ(made["created_at"], made["updated_at"]);
    // What was returned is what was stored.
    const json listed = json::parse(ok("list_conversations", json{{"projectId", project}}.dump()));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], made);
}

// "Noir" is stored as given: creation does not check the style, whereas the command that changes
// it refuses unknown names.
INSTANTIATE_TEST_SUITE_P(Styles, CreateConversation,
                         ::testing::Values(CreateCase{"Absent", std::nullopt, "creative"},
                                           CreateCase{"Null", json(nullptr), "creative"},
                                           CreateCase{"Known", "formal", "formal"},
                                           CreateCase{"Unknown", "Noir", "Noir"}),
                         [](const auto& param_info) { return param_info.param.name; });

// The older conversation starts at 1,700,000,000 s, the newer one a second later, and the message
// reaches the older one at 1.25 s. That message lifts the older conversation above the newer, so
// the order follows the last activity and not the creation.
TEST_F(Conversations, TheConversationWithTheNewestMessageComesFirst) {
    const Conversation older =
        value_of(ops::insert_conversation(project, "Older", "creative", clock));
    clock.advance(std::chrono::seconds(1));
    const Conversation newer =
        value_of(ops::insert_conversation(project, "Newer", "creative", clock));
    clock.advance(std::chrono::milliseconds(250));
    const ChatMessage message =
        value_of(ops::insert_message(project, older.id, "user", "Hi", {}, clock));

    const auto listed = value_of(ops::list_conversations(project));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, older.id);
    // Storing a message gives its own time to the conversation, while the check below shows that
    // `created_at` stays at the clock's start.
    EXPECT_EQ(listed[0].updated_at, message.created_at);
    EXPECT_EQ(listed[0].created_at,
              rfc3339_utc(Clock::WallTime{std::chrono::seconds(1'700'000'000)}));
    EXPECT_EQ(listed[1].id, newer.id);
}

TEST_F(Conversations, ListingNamesOnlyTheProjectsOwn) {
    create("Mine");
    // The row lies in this project's database file but names another project, so the listing has
    // to filter by the column and cannot rely on the file alone.
    exec(
        "INSERT INTO conversations (id, project_id, title, created_at, updated_at) "
        "VALUES ('stray', 'elsewhere', 'Not mine', 't', 't')");
    const json listed = json::parse(ok("list_conversations", json{{"projectId", project}}.dump()));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["title"], "Mine");
}

// The project id in the arguments chooses the database, but the lookup does not compare it with
// the row: "stray" is found although it belongs to "elsewhere". The listing does make that
// comparison.
TEST_F(Conversations, GetFindsTheRowByIdAlone) {
    const std::string id = create("Act One");
    EXPECT_EQ(json::parse(ok("get_conversation", ids_args(id)))["title"], "Act One");

    exec(
        "INSERT INTO conversations (id, project_id, title, created_at, updated_at) "
        "VALUES ('stray', 'elsewhere', 'Not mine', 't', 't')");
    EXPECT_EQ(json::parse(ok("get_conversation", ids_args("stray")))["project_id"], "elsewhere");

    EXPECT_EQ(refused("get_conversation", ids_args("no-such-id")),
              "Database error: Query returned no rows");
}

TEST_F(Conversations, ChangingTheStyleAdvancesUpdatedAt) {
    const Conversation made = value_of(ops::insert_conversation(project, "A", "creative", clock));
    // Without this step both times could be equal. A step of 5 ms also requires the stored text to
    // keep fractions of a second.
    clock.advance(std::chrono::milliseconds(5));
    ASSERT_TRUE(ops::update_writing_style(project, made.id, "technical", clock));
    const Conversation changed = value_of(ops::get_conversation(project, made.id));
    EXPECT_EQ(changed.writing_style, "technical");
    EXPECT_EQ(changed.created_at, made.created_at);
    EXPECT_EQ(changed.updated_at, rfc3339_utc(clock.now()));
    EXPECT_NE(changed.updated_at, made.updated_at);
}

TEST_F(Conversations, StyleChangesThatChangeNothing) {
    const std::string id = create("A");
    exec(
        "INSERT INTO conversations (id, project_id, title, created_at, updated_at) "
        "VALUES ('stray', 'elsewhere', 'Not mine', 't', 't')");
    // Joins the two columns a style change writes, sorted by id so that the lists before and after
    // can be compared directly.
    const auto before = column("SELECT writing_style || updated_at FROM conversations ORDER BY id");

    // Exact, case-sensitive, and checked before the database is touched.
    EXPECT_EQ(refused("update_conversation_writing_style", style_args(id, "Creative")),
              "Invalid writing style: Creative");
    EXPECT_EQ(refused("update_conversation_writing_style", style_args(id, "")),
              "Invalid writing style: ");
    // An id without a row in this project is no error.
    EXPECT_EQ(ok("update_conversation_writing_style", style_args("no-such-id", "formal")), "null");
    // The row exists but belongs to another project, so the update matches nothing and still
    // succeeds. The final comparison proves that it was left alone.
    EXPECT_EQ(ok("update_conversation_writing_style", style_args("stray", "formal")), "null");

    EXPECT_EQ(column("SELECT writing_style || updated_at FROM conversations ORDER BY id"), before);
}

// Sets up two conversations with messages, summaries and knowledge entries whose ids resemble each
// other, so that a deletion matching too broadly is noticed.
class DeleteConversation : public Conversations {
protected:
    // The base setup must come first, because it creates the project whose id the inserts below
    // contain.
    void SetUp() override {
        Conversations::SetUp();
        // Ids the store did not issue, so that one is the other's beginning.
        exec(
            "INSERT INTO conversations (id, project_id, title, created_at, updated_at) VALUES "
            "('conv', '" +
            project +
            "', 'Gone', 't', 't'), "
            "('conv-2', '" +
            project + "', 'Kept', 't', 't')");
        value_of(ops::insert_message(project, "conv", "user", "one"));
        value_of(ops::insert_message(project, "conv", "assistant", "two"));
        value_of(ops::insert_message(project, "conv-2", "user", "three"));
        summaries::write_summary(project, "conv", "Earlier they met.");
        summaries::write_summary(project, "conv-2", "Earlier they parted.");
        // The entry ids are a conversation id, a colon and a number. "conv-2:1" and "conv2:1" also
        // begin with "conv", so a match on the beginning without the colon would take them too.
        for (const char* id : {"conv:1", "conv:2", "conv-2:1", "conv2:1"}) store("chat", id);
        // The same id as a chat entry but under another type, so matching by id alone would remove
        // it.
        store("file", "conv:1");
    }
    // Stores one chunk under the given type and id. A failed assertion leaves only this helper and
    // not the calling test.
    void store(std::string_view type, std::string_view id) {
        auto db = knowledge::open_knowledge_db(project);
        ASSERT_TRUE(db) << db.error().message;
        std::vector<float> vector(2560, 0.0f);
        // One non-zero element gives the vector a length of 1; an all-zero vector has no
        // direction.
        vector[0] = 1.0f;
        auto stored = knowledge::insert_chunks(*db, type, id, {{"text", std::nullopt, 0, vector}},
                                               knowledge::content_hash(id));
        ASSERT_TRUE(stored) << stored.error().message;
    }
    // Lists type and id as one text, sorted by that text: "chat conv-2:1" comes before "chat
    // conv2:1" because the hyphen sorts before the digit, and the file entries follow.
    std::vector<std::string> knowledge_sources() {
        auto db = knowledge::open_knowledge_db(project);
        EXPECT_TRUE(db) << db.error().message;
        auto select =
            db->prepare("SELECT source_type || ' ' || source_id FROM index_metadata ORDER BY 1");
        std::vector<std::string> sources;
        while (select->step() == sqlite::Step::Row) sources.push_back(select->column_text(0));
        return sources;
    }
    std::filesystem::path summary_file(std::string_view id) const {
        return paths::project_studio_dir(project) / "chat_summaries" / (std::string(id) + ".txt");
    }
};

// Of the five knowledge entries only "chat conv:1" and "chat conv:2" may go, along with the
// messages "one" and "two". The neighbour's row, message and summary stay.
TEST_F(DeleteConversation, RemovesOnlyThatConversationsRowsFileAndChatEntries) {
    EXPECT_EQ(ok("delete_conversation", ids_args("conv")), "null");

    EXPECT_EQ(column("SELECT id FROM conversations"), std::vector<std::string>{"conv-2"});
    EXPECT_EQ(column("SELECT content FROM messages"), std::vector<std::string>{"three"});
    EXPECT_FALSE(std::filesystem::exists(summary_file("conv")));
    EXPECT_EQ(summaries::read_summary(project, "conv-2"), "Earlier they parted.");
    EXPECT_EQ(knowledge_sources(),
              (std::vector<std::string>{"chat conv-2:1", "chat conv2:1", "file conv:1"}));
    EXPECT_EQ(value_of(ops::list_conversations(project)).size(), 1u);
}

// Deleting is not repeatable without an error: once the row is gone, the command refuses the id
// instead of answering null.
TEST_F(DeleteConversation, TheSecondDeleteFindsNothing) {
    ok("delete_conversation", ids_args("conv"));
    EXPECT_EQ(refused("delete_conversation", ids_args("conv")),
              "Invalid input: Conversation not found: conv");
}

TEST_F(DeleteConversation, SucceedsWithoutASummaryAndWithoutAKnowledgeBase) {
    summaries::delete_summary(project, "conv");
    const auto knowledge = paths::knowledge_db_path(project);
    // SQLite may keep the -wal and -shm files beside the database. All three names are cleared,
    // and the main path must be free before a folder can take its place.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(knowledge.string() + suffix);
    // A folder where the database belongs cannot be opened.
    std::filesystem::create_directory(knowledge);

    // The conversation's removal succeeds even though the knowledge base cannot be opened, so that
    // side work does not decide the command's result.
    EXPECT_EQ(ok("delete_conversation", ids_args("conv")), "null");
    EXPECT_EQ(column("SELECT id FROM conversations"), std::vector<std::string>{"conv-2"});
}

// RAISE(IGNORE) skips the row without raising an error, so the delete statement succeeds with zero
// affected rows and the command has to notice this from the count.
TEST_F(DeleteConversation, ARowThatIsNotRemovedFailsAfterItsMessagesWent) {
    // The row stays as if another connection had re-created it between the count and the delete.
    exec("CREATE TRIGGER keep_rows BEFORE DELETE ON conversations BEGIN SELECT RAISE(IGNORE); END");
    EXPECT_EQ(refused("delete_conversation", ids_args("conv")),
              "Database error: Conversation delete failed: no rows affected for id conv");
    // The messages go before the conversation row and stay gone after the failure. Summary and
    // knowledge entries are still complete, which places their removal after the row's.
    EXPECT_EQ(column("SELECT content FROM messages"), std::vector<std::string>{"three"});
    EXPECT_EQ(summaries::read_summary(project, "conv"), "Earlier they met.");
    EXPECT_EQ(knowledge_sources().size(), 5u);
}

// "conv:" is no conversation, yet it is the beginning of the entry ids "conv:1" and "conv:2". The
// command must refuse it before anything is removed, so all three messages and five entries
// remain.
TEST_F(DeleteConversation, AnUnknownIdRemovesNothing) {
    EXPECT_EQ(refused("delete_conversation", ids_args("conv:")),
              "Invalid input: Conversation not found: conv:");
    EXPECT_EQ(column("SELECT COUNT(*) FROM messages"), std::vector<std::string>{"3"});
    EXPECT_EQ(knowledge_sources().size(), 5u);
}

}  // namespace
}  // namespace tolvane::chat::testing
