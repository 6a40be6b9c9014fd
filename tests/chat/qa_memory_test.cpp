/*
 * Checks how a finished question and answer become a chat chunk in the knowledge base.
 * `store_qa_pair` is called directly for the chunk's text, number and replacement, and
 * `remember_exchange` for the same work done in the background, with and without a model. Because
 * that call returns before the work is done, its tests poll the log or the database up to a
 * deadline, then check what was stored.
 */
#include "chat/qa_memory.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "distance_embedder.hpp"
#include "infra/runtime.hpp"
#include "knowledge/knowledge_db.hpp"
#include "knowledge/knowledge_fixture.hpp"
#include "local_llm/chat_reply.hpp"
#include "support/captured_log.hpp"

namespace tolvane::chat {
namespace {

using knowledge::testing::KnowledgeTest;
using testing::DistanceEmbedder;

constexpr std::string_view PROJECT = "novel";

// The columns of a stored chunk that the tests compare; the heading may be NULL in the database.
struct StoredChunk {
    std::string source_id;
    std::string content;
    std::optional<std::string> heading;
};

class QaMemory : public KnowledgeTest {
protected:
    // Opens the knowledge base anew, so it sees what a background task has stored meanwhile.
    // Ordering by source id puts "c1:0" before "c1:1" and lets the tests use fixed positions.
    std::vector<StoredChunk> chunks() {
        auto db = knowledge::open_knowledge_db(PROJECT);
        EXPECT_TRUE(db) << db.error().message;
        auto rows = db->prepare(
            "SELECT source_id, content, heading_context FROM doc_chunks WHERE source_type = 'chat' "
            "ORDER BY source_id");
        std::vector<StoredChunk> out;
        while (*rows->step() == sqlite::Step::Row) {
            out.push_back(
                {rows->column_text(0), rows->column_text(1), rows->column_optional_text(2)});
        }
        return out;
    }
    // The number ends up in the chunk's source id: conversation "c1" with number 2 is stored as
    // "c1:2".
    Exchange exchange(std::string answer, std::size_t number) {
        return {.project_id = std::string(PROJECT),
                .conversation_id = "c1",
                .title = "Chat",
                .question = "Who?",
                .answer = std::move(answer),
                .number = number};
    }
};

// A note is removed at the very end of the reply, along with the white space before it. Without a
// note the reply stays as it is, trailing spaces included, and a note in the middle of the text is
// left alone.
TEST(QaMemoryNotes, TheLocalModelsTruncationNotesAreTakenOff) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Answer.  " + std::string(local_llm::REPETITION_NOTE), "Answer."},
        {"Answer.\n" + std::string(local_llm::LIMIT_NOTE), "Answer."},
        {"Answer.  ", "Answer.  "},
        {"No note" + std::string(local_llm::LIMIT_NOTE) + " after",
         "No note" + std::string(local_llm::LIMIT_NOTE) + " after"},
    };
    for (const auto& [reply, remembered] : cases) {
        EXPECT_EQ(answer_without_truncation_note(reply), remembered) << reply;
    }
}

TEST_F(QaMemory, AnExchangeIsOneChatChunkUnderItsNumberWithTheAnswerCut) {
    DistanceEmbedder model;
    // 1499 ASCII bytes, then a character of two bytes across byte 1500.
    const std::string answer = std::string(1499, 'a') + "é" + "tail";
    ASSERT_TRUE(store_qa_pair(model, exchange(answer, 0)));
    ASSERT_TRUE(store_qa_pair(model, exchange("Second.", 1)));
    ASSERT_TRUE(store_qa_pair(model, exchange("Second, again.", 1)));  // the same exchange replaced

    const std::vector<StoredChunk> stored = chunks();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].source_id, "c1:0");
    // The limit of 1500 bytes applies to the answer by itself; the question and the labels come on
    // top. The two-byte character would end at byte 1501, so it is dropped whole and 1499 bytes
    // remain.
    EXPECT_EQ(stored[0].content,
              "User asked: Who?\n\nAssistant answered: " + std::string(1499, 'a'));
    EXPECT_EQ(stored[0].heading, "Chat");
    EXPECT_EQ(stored[1].content, "User asked: Who?\n\nAssistant answered: Second, again.");
    // Three stores mean three embeddings, although two chunks remain: replacing an exchange embeds
    // its text again. They count as documents, not as queries.
    EXPECT_EQ(model.documents, 3);
    EXPECT_EQ(model.queries, 0);
}

TEST_F(QaMemory, WithoutAModelTheMemoryIsSkippedWithAWarning) {
    Runtime runtime({.async_threads = 1, .blocking_threads = 1});
    embedding::EmbeddingState engine;
    const embedding::EmbeddingLoader loader{
        .shelf = {.folder = m_data / "no-models", .blocking = &runtime.blocking_executor()},
        .load = {}};
    // The capture starts before the call, so a warning from the background thread cannot be
    // missed.
    tolvane::testing::CapturedLog log("warn");
    remember_exchange(runtime.waiting_executor(), engine, loader, exchange("Answer.", 0));
    const std::string_view skipped = "skipping Q&A memory embed (embedding model unavailable)";
    // The wait ends as soon as the warning appears; the ten seconds are used up only when the test
    // is about to fail.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (log.text().find(skipped) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(log.text().find(skipped), std::string::npos) << log.text();
    EXPECT_TRUE(chunks().empty());
}

TEST_F(QaMemory, WithAReadyModelTheMemoryLandsInTheBackground) {
    Runtime runtime({.async_threads = 1, .blocking_threads = 1});
    embedding::EmbeddingState engine;
    // The model is in place before the status says Ready, so a task that sees Ready also finds a
    // model.
    engine.model->model = std::make_unique<DistanceEmbedder>();
    engine.status->set(status::Ready{}, Announce::No);
    const embedding::EmbeddingLoader loader{
        .shelf = {.folder = m_data / "no-models", .blocking = &runtime.blocking_executor()},
        .load = {}};
    // The database exists before the store starts, so that the poll below
    // and the store never race to create it.
    ASSERT_TRUE(chunks().empty());
    remember_exchange(runtime.waiting_executor(), engine, loader, exchange("Answer.", 2));
    // The background task posts the embedding and returns; both end before the pools stop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // `chunks()` opens the database on each round, while the background task may be writing to it.
    while (chunks().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(chunks().size(), 1u);
    EXPECT_EQ(chunks()[0].source_id, "c1:2");
}

}  // namespace
}  // namespace tolvane::chat
