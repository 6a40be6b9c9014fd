#include "chat/retrieve_chunks.hpp"

#include <gtest/gtest.h>

#include "distance_embedder.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/knowledge_db.hpp"
#include "knowledge/knowledge_fixture.hpp"

namespace tolvane::chat {
namespace {

using knowledge::testing::KnowledgeTest;

constexpr std::string_view PROJECT = "novel";

using testing::DistanceEmbedder;

class Retrieval : public KnowledgeTest {
protected:
    Retrieval() {
        auto model = std::make_unique<DistanceEmbedder>();
        // The raw pointer is taken before the move, because the slot owns the model afterwards; it
        // stays valid while m_slot keeps that model.
        m_model = model.get();
        m_slot.model = std::move(model);
    }
    void store(std::string_view type, std::string_view id, double distance) {
        auto db = knowledge::open_knowledge_db(PROJECT);
        ASSERT_TRUE(db) << db.error().message;
        ASSERT_TRUE(knowledge::insert_chunks(
            *db, type, id,
            {{std::string(id), std::nullopt, 0, DistanceEmbedder::at_distance(distance)}}, "h"));
    }
    std::vector<std::string> retrieved(const std::optional<std::string>& conversation) {
        auto hits = retrieve_chunks_blocking("question", PROJECT, conversation, m_slot);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(hits) << hits.error();
        std::vector<std::string> ids;
        for (const auto& hit : *hits) ids.push_back(hit.source_id);
        return ids;
    }

    embedding::ModelSlot m_slot;
    DistanceEmbedder* m_model = nullptr;
};

// The third memory, at 0.07, is dropped although it is nearer than doc1.md at 0.1: the two kinds
// have separate quotas.
TEST_F(Retrieval, KeepsThreeDocumentsAndTwoMemoriesOfThisConversationNearestFirst) {
    for (int i = 1; i <= 5; ++i) store("file", "doc" + std::to_string(i) + ".md", 0.1 * i);
    store("chat", "c1:1", 0.05);
    store("chat", "c1:2", 0.06);
    store("chat", "c1:3", 0.07);
    store("chat", "c2:1", 0.01);  // another conversation's, nearest of all
    EXPECT_EQ(retrieved("c1"),
              (std::vector<std::string>{"c1:1", "c1:2", "doc1.md", "doc2.md", "doc3.md"}));
    // A new conversation keeps no memory at all.
    EXPECT_EQ(retrieved(std::nullopt), (std::vector<std::string>{"doc1.md", "doc2.md", "doc3.md"}));
    // One embedded query for each of the two searches.
    EXPECT_EQ(m_model->queries, 2);
}

TEST_F(Retrieval, AtEqualDistanceTheDocumentStaysAhead) {
    // The memory is stored first, so insertion order cannot explain why the document leads.
    store("chat", "c1:1", 0.2);
    store("file", "a.md", 0.2);
    EXPECT_EQ(retrieved("c1"), (std::vector<std::string>{"a.md", "c1:1"}));
}

TEST_F(Retrieval, AnEmptySlotIsTheSearchsError) {
    embedding::ModelSlot empty;
    auto refused = retrieve_chunks_blocking("q", PROJECT, std::nullopt, empty);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Embedding pipeline not loaded");
}

}  // namespace
}  // namespace tolvane::chat
