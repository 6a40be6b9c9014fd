/*
 * Exercises the knowledge database on real files in the test's own data folder, from opening and
 * the schema up to the JSON commands. The helpers that store or read each open a connection of
 * their own to the same project, so what one writes another must find committed in the file.
 * Chunks carry vectors along a single axis, which makes the nearest one predictable. Command tests
 * go through the command table and need the runtime that the constructor places in the managed
 * state. Two tests race a pair of connections against each other, on an existing file and on a new
 * one.
 */
#include "knowledge/knowledge_db.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <expected>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "infra/json/codec.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/commands.hpp"
#include "knowledge/knowledge_queries.hpp"
#include "knowledge_fixture.hpp"
#include "support/command_call.hpp"
#include "support/two_at_once.hpp"

namespace tolvane::knowledge {
namespace {

using testing::axis_vector;
using testing::KnowledgeTest;

// The JSON requests below spell this id out as "novel", so changing it here alone would point the
// commands and the helpers at different databases.
constexpr std::string_view PROJECT = "novel";

// One number sets both the vector and the offset: axis 3 gives a vector along axis 3 and a
// char_offset of 30, which lets a test recognise a chunk by its offset.
EmbeddedChunk chunk(std::string content, std::size_t axis,
                    std::optional<std::string> heading = std::nullopt) {
    return {std::move(content), std::move(heading), axis * 10, axis_vector(axis)};
}

class KnowledgeDb : public KnowledgeTest {
protected:
    // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function that
    // returns a value.
    sqlite::Connection open() {
        auto db = open_knowledge_db(PROJECT);
        EXPECT_TRUE(db) << db.error().message;
        return std::move(*db);
    }
    // Replaces whatever the source held before. The content hash is taken from the id, since these
    // tests do not look at it. A failed ASSERT leaves this helper but does not end the calling
    // test.
    void store(std::string_view type, std::string_view id, std::vector<EmbeddedChunk> chunks) {
        auto db = open();
        auto stored = insert_chunks(db, type, id, chunks, content_hash(id));
        ASSERT_TRUE(stored) << stored.error().message;
    }
    // Reads the first column of the first row, so the query has to yield a row, as COUNT(*) does
    // even over an empty table. The connection is new, so uncommitted work on a connection the
    // test holds stays invisible here.
    std::int64_t count(std::string_view sql) {
        auto db = open();
        auto statement = db.prepare(sql);
        EXPECT_TRUE(statement);
        EXPECT_TRUE(statement->step());
        return statement->column_int64(0);
    }
    // The ids come back in byte order: capitals before lower case, and "_" before "b", hence
    // "ABC:3", "a_c:4", "abcd:1" in the prefix test.
    std::vector<std::string> source_ids(std::string_view type) {
        auto db = open();
        auto statement =
            db.prepare("SELECT source_id FROM index_metadata WHERE source_type = ?1 ORDER BY 1");
        EXPECT_TRUE(statement && statement->bind(1, type));
        std::vector<std::string> ids;
        while (*statement->step() == sqlite::Step::Row) ids.push_back(statement->column_text(0));
        return ids;
    }
    tolvane::testing::CommandReply call(std::string_view name, const std::string& arguments) {
        return tolvane::testing::call_command(
            tolvane::testing::command_named(command_table(), name), arguments, m_state);
    }

    // The state wants a shared pointer, but the runtime is a member of the fixture. The empty
    // deleter keeps the last reference from deleting an object that was never allocated with new.
    KnowledgeDb() {
        m_state.manage(std::shared_ptr<Runtime>(&m_runtime, [](Runtime*) {}));
    }

    // The search runs on the runtime's one blocking worker.
    Runtime m_runtime{RuntimeOptions{1, 1}};
    // Declared after the runtime because members are destroyed in reverse order: the state drops
    // its pointer while the runtime still exists.
    ManagedState m_state;
};

// The search maps the whole vector file: it waits for a blocking worker
// instead of running on the calling thread, and answers as it always did.
TEST_F(KnowledgeDb, SearchRunsOnTheBlockingPool) {
    store("file", "a.md", {chunk("one", 1)});
    std::promise<void> gate;
    // Occupies the single blocking worker until the gate opens, so a search queued behind it
    // cannot start. With a second worker the check for zero replies would prove nothing.
    m_runtime.spawn_blocking([opened = gate.get_future().share()] { opened.wait(); });

    auto reply = std::make_shared<tolvane::testing::LaterReply>();
    command::CommandRequest request{
        "knowledge_search",
        R"({"projectId":"novel","queryEmbedding":)" + json::to_text(axis_vector(1)) + "}",
        command::Responder(std::make_unique<tolvane::testing::LaterReply::Channel>(reply))};
    const command::Command& declared =
        tolvane::testing::command_named(command_table(), "knowledge_search");
    // The wrapper is called directly with a LaterReply, so the test can look at the reply both
    // before and after the gate opens.
    declared.wrapper(request, declared, m_state);
    // The wrapper has returned and no answer is there yet. A search run on the calling thread
    // would already have replied by now.
    EXPECT_EQ(reply->awaited(std::chrono::milliseconds(0)).count, 0);

    // Frees the worker for the queued search. One stored chunk gives one hit, although no topK is
    // sent.
    gate.set_value();
    const auto hits = reply->awaited(std::chrono::minutes(1));
    ASSERT_TRUE(hits.ok) << hits.text;
    EXPECT_EQ(json::parse(hits.text)->size(), 1u);
}

// Each digest is 64 digits, two for each of its 32 bytes. The one for "abc" contains the bytes 01,
// 03 and 00, so a formatter that dropped leading zeros would fail here.
TEST_F(KnowledgeDb, ContentHashIsLowerHexSha256) {
    EXPECT_EQ(content_hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(content_hash("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The inner scope closes the first connection before the file is looked for. The store and both
// counts then reopen the same file, and a schema step that recreated its tables would lose the
// stored chunk.
TEST_F(KnowledgeDb, OpeningCreatesTheFileAndItsSchemaOnce) {
    { auto first = open(); }
    EXPECT_TRUE(std::filesystem::exists(paths::knowledge_db_path(PROJECT)));
    store("file", "a.md", {chunk("one", 1)});
    // A second open runs the schema again and changes nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks_vec"), 1);
}

TEST_F(KnowledgeDb, AProjectIdThatIsNoPlainNameIsRefusedBeforeAnyPathIsMade) {
    for (const std::string_view id : {"../escape", "a/b", "..", ""}) {
        auto db = open_knowledge_db(id);
        ASSERT_FALSE(db) << id;
        EXPECT_EQ(db.error(), "Invalid project id '" + std::string(id) + "'");
    }
    EXPECT_FALSE(std::filesystem::exists(m_data / "escape"));
}

// Every chunk's text as `for_each_chunk_text` hands it over, or its failure.
std::expected<std::vector<std::string>, ChunkTextsFailure> chunk_texts(sqlite::Connection& db) {
    std::vector<std::string> texts;
    // Each view is copied into a string, so the result does not depend on how long the view stays
    // valid after the callback.
    auto read =
        for_each_chunk_text(db, [&texts](std::string_view text) { texts.emplace_back(text); });
    if (!read) return std::unexpected(read.error());
    return texts;
}

TEST_F(KnowledgeDb, OpeningReadOnlyCreatesNothingAndWritesNothing) {
    // This has to come before any writable open, while the project has neither a file nor a
    // folder. The message is SQLite's own, and the folder check below shows that nothing was
    // created on the way to it.
    auto missing = open_knowledge_db_read_only(PROJECT);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "unable to open database file");
    EXPECT_FALSE(std::filesystem::exists(paths::project_dir(PROJECT)));
    auto refused = open_knowledge_db_read_only("../escape");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Invalid project id '../escape'");

    // The characters a URI gives meaning to stay part of the file's name.
    for (const std::string_view project : {PROJECT, std::string_view("100%?a#b")}) {
        SCOPED_TRACE(project);
        {
            // A read-only open creates nothing, so a writable one has to make the file first. The
            // scope closes that connection before the same project is opened for reading. In a URI
            // "%" starts an escape, "?" the query and "#" the fragment, so an unescaped "100%?a#b"
            // would name another file.
            auto db = open_knowledge_db(project);
            ASSERT_TRUE(db) << db.error().message;
            ASSERT_TRUE(insert_chunks(*db, "file", "a.md", {chunk("one", 1)}, "hash"));
        }
        auto db = open_knowledge_db_read_only(project);
        ASSERT_TRUE(db) << db.error().message;
        EXPECT_EQ(chunk_texts(*db), (std::vector<std::string>{"one"}));
        // The connection has just read the chunk, so this refusal concerns the write alone.
        auto write = db->exec("DELETE FROM doc_chunks");
        ASSERT_FALSE(write);
        EXPECT_EQ(write.error().message, "attempt to write a readonly database");
    }
}

TEST_F(KnowledgeDb, EveryChunksTextIsHandedOverInTableOrderAndOtherValuesAreSkipped) {
    store("file", "a.md", {chunk("one", 1), chunk("two", 2)});
    store("chat", "c:1", {chunk("talk", 3)});
    auto db = open();
    // X'41' is a blob literal, and SQLite keeps a blob as a blob even in a text column. The row
    // therefore holds no text and is passed over without failing the read.
    ASSERT_TRUE(db.exec(
        "INSERT INTO doc_chunks (source_type, source_id, chunk_index, content, content_hash, "
        "created_at, updated_at) VALUES ('file', 'b.md', 0, X'41', 'h', 't', 't')"));
    EXPECT_EQ(chunk_texts(db), (std::vector<std::string>{"one", "two", "talk"}));

    // Without its table the query itself cannot run, which is why the failure is reported for the
    // Query stage.
    ASSERT_TRUE(db.exec("DROP TABLE doc_chunks"));
    auto failed = chunk_texts(db);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().stage, ChunkTextsStage::Query);
    EXPECT_EQ(failed.error().error.message, "no such table: doc_chunks");
}

// The second store of a.md swaps three chunks for one, and b.md keeps its own, so two rows remain
// in each table.
TEST_F(KnowledgeDb, ReplacingASourceLeavesNoStaleChunksOrVectors) {
    store("file", "a.md", {chunk("one", 1), chunk("two", 2), chunk("three", 3)});
    store("file", "b.md", {chunk("other", 4)});
    store("file", "a.md", {chunk("fresh", 5)});
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks_vec"), 2);
    // A vector belongs to the chunk whose id equals its rowid. Two joined pairs out of two rows on
    // each side mean that neither table holds an orphan.
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks c JOIN doc_chunks_vec v ON v.rowid = c.id"),
              2);
    EXPECT_EQ(count("SELECT chunk_count FROM index_metadata WHERE source_id = 'a.md'"), 1);
    // Indexes start again at 0 with each replacement; they do not continue after the three old
    // chunks.
    EXPECT_EQ(count("SELECT chunk_index FROM doc_chunks WHERE content = 'fresh'"), 0);

    // An empty list is a valid replacement: the old chunks go and nothing takes their place.
    store("file", "a.md", {});
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks WHERE source_id = 'a.md'"), 0);
    EXPECT_EQ(count("SELECT chunk_count FROM index_metadata WHERE source_id = 'a.md'"), 0);
}

TEST_F(KnowledgeDb, AFailedReplacementKeepsTheSourcesPreviousRows) {
    store("file", "a.md", {chunk("one", 1)});
    auto db = open();
    // The vector table refuses a vector of the wrong width after the old rows were deleted.
    auto refused = insert_chunks(db, "file", "a.md", {{"bad", std::nullopt, 0, {1.0f, 0.0f}}},
                                 content_hash("x"));
    // The bad vector has 2 floats where the table expects WIDTH. Deleting the old rows and
    // inserting the new ones must share one transaction, or this failure would leave the source
    // with nothing.
    ASSERT_FALSE(refused);
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks WHERE content = 'one'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks_vec"), 1);
}

TEST_F(KnowledgeDb, DeletingByPrefixMatchesTheBeginningExactly) {
    for (const std::string_view id : {"abc:1", "abc:2", "abcd:1", "ABC:3", "a_c:4"}) {
        // The axis is just the id's length, so several vectors coincide; that does no harm, as
        // this test counts rows and never searches.
        store("chat", id, {chunk(std::string(id), id.size())});
    }
    store("file", "abc:1", {chunk("a file with a chat-like name", 9)});
    auto db = open();
    ASSERT_TRUE(delete_by_prefix(db, "chat", "abc:"));
    // Neither case nor "_" widens the match, and other types are untouched.
    EXPECT_EQ(source_ids("chat"), (std::vector<std::string>{"ABC:3", "a_c:4", "abcd:1"}));
    EXPECT_EQ(source_ids("file"), (std::vector<std::string>{"abc:1"}));
    // In a LIKE pattern "_" would stand for any character and ASCII case would not matter, so
    // "a_c:" would also take "ABC:3". That row must survive.
    ASSERT_TRUE(delete_by_prefix(db, "chat", "a_c:"));
    EXPECT_EQ(source_ids("chat"), (std::vector<std::string>{"ABC:3", "abcd:1"}));
    // Six vectors were stored; two went with "abc:" and one with "a_c:", which leaves three.
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks_vec"), 3);
}

TEST_F(KnowledgeDb, SearchAnswersTheNearestFirstAndFiltersAfterPickingK) {
    store("chat", "c:1", {chunk("chat near", 1)});
    store("file", "a.md", {chunk("file far", 3, "Act > Scene"), chunk("file mid", 2)});
    std::vector<float> query = axis_vector(1);
    // Breaks a tie. Along axis 1 alone, the chunks on axes 2 and 3 would be equally far away. With
    // the extra half the dot products are 1, 0.5 and 0, which puts "chat near" first, "file mid"
    // second and "file far" last.
    query[2] = 0.5f;

    auto db = open();
    auto all = search_similar(db, query, 5, std::nullopt);
    ASSERT_TRUE(all) << all.error().message;
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0].content, "chat near");
    EXPECT_EQ((*all)[1].content, "file mid");
    EXPECT_EQ((*all)[2].content, "file far");
    EXPECT_LT((*all)[0].distance, (*all)[1].distance);
    EXPECT_EQ((*all)[2].heading_context, "Act > Scene");
    // The index is the chunk's place in its source, not its rank: "file mid" was stored second in
    // a.md.
    EXPECT_EQ((*all)[1].chunk_index, 1);
    EXPECT_EQ((*all)[2].char_offset, 30);

    // The two nearest are chosen first; the filter then keeps one of them.
    auto filtered = search_similar(db, query, 2, std::string_view("file"));
    ASSERT_TRUE(filtered);
    // "file far" passes the filter too but was not among the two nearest, so a filtered search may
    // return fewer than k hits.
    ASSERT_EQ(filtered->size(), 1u);
    EXPECT_EQ((*filtered)[0].content, "file mid");

    // Two floats against a table of WIDTH: the search reports an error rather than an empty list.
    auto wrong_width = search_similar(db, {1.0f, 2.0f}, 2, std::nullopt);
    EXPECT_FALSE(wrong_width);
}

TEST_F(KnowledgeDb, ResetEmptiesEveryTableAndKeepsTheFile) {
    store("file", "a.md", {chunk("one", 1)});
    store("chat", "c:1", {chunk("two", 2)});
    auto db = open();
    ASSERT_TRUE(reset_knowledge(db));
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks_vec"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM index_metadata"), 0);
    auto stats = knowledge_stats(db, paths::knowledge_db_path(PROJECT));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->total_chunks, 0u);
    // The file still holds the schema after the rows are gone, so its size does not drop to zero.
    EXPECT_GT(stats->db_size_bytes, 0u);
}

// Opens the project's database on a connection of its own and replaces one
// source there: "stored", or the failure's text.
std::string open_and_store(std::string_view project, const std::string& source_id,
                           std::size_t axis) {
    auto db = open_knowledge_db(project);
    // Failures travel back as text, so a writer thread just fills its slot and the comparison
    // happens on the test's own thread.
    if (!db) return db.error().message;
    auto stored = insert_chunks(*db, "file", source_id, {chunk(source_id, axis)}, "hash");
    return stored ? "stored" : stored.error().message;
}

using Outcomes = std::array<std::string, 2>;
const Outcomes BOTH_STORED = {"stored", "stored"};

// Rounds of two writers released at the same instant, so that their
// transactions meet: each replaces a source of its own, reading its old rows
// first. A writer that gave up on the other's lock, or on a snapshot the other
// moved on, would answer "database is locked"; every write must land.
TEST_F(KnowledgeDb, TwoWritersAtOnceBothCommit) {
    constexpr int ROUNDS = 20;
    for (int round = 0; round < ROUNDS; ++round) {
        Outcomes outcomes;
        // Each writer touches its own element of the array, so the slots need no lock. Ids and
        // axes differ as well: round 3 stores w0-3.md on axis 6 and w1-3.md on axis 7.
        tolvane::testing::run_two_at_once([&](int writer) {
            outcomes[writer] = open_and_store(PROJECT, fmt::format("w{}-{}.md", writer, round),
                                              static_cast<std::size_t>(round * 2 + writer));
        });
        ASSERT_EQ(outcomes, BOTH_STORED) << "round " << round;
    }
    // No id repeats, so nothing is replaced: 20 rounds of two writers leave 40 rows in each table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks"), 2 * ROUNDS);
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks_vec"), 2 * ROUNDS);
    EXPECT_EQ(count("SELECT COUNT(*) FROM index_metadata"), 2 * ROUNDS);
}

// The first two opens of a project's database, at the same instant: both set
// the journal and create the schema on a file neither finds ready, and both
// must answer a connection that writes.
TEST_F(KnowledgeDb, TwoFirstOpensAtOnceBothSucceed) {
    constexpr int ROUNDS = 20;
    for (int round = 0; round < ROUNDS; ++round) {
        // A new project each round, because a file can be opened for the first time only once.
        const std::string project = fmt::format("fresh-{}", round);
        Outcomes outcomes;
        tolvane::testing::run_two_at_once([&](int writer) {
            outcomes[writer] = open_and_store(project, fmt::format("w{}.md", writer),
                                              static_cast<std::size_t>(writer + 1));
        });
        ASSERT_EQ(outcomes, BOTH_STORED) << project;
        auto db = open_knowledge_db(project);
        ASSERT_TRUE(db) << db.error().message;
        auto journal = db->prepare("PRAGMA journal_mode");
        ASSERT_TRUE(journal && journal->step());
        EXPECT_EQ(journal->column_text(0), "wal") << project;
    }
}

// Requests name their fields in camelCase, while answers use snake_case. The expected texts are
// compared character by character, so the order of the fields is fixed too.
TEST_F(KnowledgeDb, TheCommandsAnswerInTheirRecordForms) {
    // One file with two chunks and two chats with one chunk each, so a count of sources cannot be
    // mistaken for a count of chunks.
    store("file", "a.md", {chunk("one", 1), chunk("two", 2, "H")});
    store("chat", "c:1", {chunk("talk", 3)});
    store("chat", "c:2", {chunk("more", 4)});

    // The counts before the file's size, which varies.
    const std::vector<std::pair<std::string, std::string>> counted = {
        {"novel", R"({"total_chunks":4,"file_chunks":2,"chat_chunks":2,"research_chunks":0,)"
                  R"("file_count":1,"conversation_count":2,"db_size_bytes":)"},
        // A project that was never indexed answers zeros.
        {"fresh", R"({"total_chunks":0,"file_chunks":0,"chat_chunks":0,"research_chunks":0,)"
                  R"("file_count":0,"conversation_count":0,"db_size_bytes":)"},
    };
    for (const auto& [project, counts] : counted) {
        auto stats = call("knowledge_stats", R"({"projectId":")" + project + R"("})");
        ASSERT_TRUE(stats.ok) << stats.text;
        EXPECT_TRUE(stats.text.starts_with(counts)) << stats.text;
    }

    // Added after the statistics were checked, since those expect four chunks; the default limit
    // needs more than five to show.
    store("file", "b.md", {chunk("three", 5), chunk("four", 6)});
    std::string query = json::to_text(axis_vector(1));
    // The query equals the vector of "one", hence a distance of exactly 0.0. Its axis 1 gives the
    // offset 10, and a chunk without a heading answers null rather than leaving the field out.
    auto hits = call("knowledge_search",
                     R"({"projectId":"novel","queryEmbedding":)" + query + R"(,"topK":1})");
    ASSERT_TRUE(hits.ok) << hits.text;
    EXPECT_EQ(hits.text,
              R"([{"source_type":"file","source_id":"a.md","chunk_index":0,)"
              R"("content":"one","heading_context":null,"distance":0.0,"char_offset":10}])");
    auto defaulted =
        call("knowledge_search", R"({"projectId":"novel","queryEmbedding":)" + query + "}");
    ASSERT_TRUE(defaulted.ok) << defaulted.text;
    // Six chunks are stored; five come back without a topK.
    EXPECT_EQ(json::parse(defaulted.text)->size(), 5u);

    // Deleting a source that was never stored is no error; it answers null.
    EXPECT_EQ(call("knowledge_delete_source",
                   R"({"projectId":"novel","sourceType":"chat","sourceId":"never"})")
                  .text,
              "null");
    auto removed = call("index_delete_file", R"({"projectId":"novel","filePath":"a.md"})");
    ASSERT_TRUE(removed.ok) << removed.text;
    auto reset = call("knowledge_reset", R"({"projectId":"novel"})");
    ASSERT_TRUE(reset.ok) << reset.text;
    EXPECT_EQ(count("SELECT COUNT(*) FROM doc_chunks"), 0);

    // The refusal reaches the caller with the same wording that open_knowledge_db gives.
    auto refused = call("knowledge_stats", R"({"projectId":"../x"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "Invalid project id '../x'");
}

}  // namespace
}  // namespace tolvane::knowledge
