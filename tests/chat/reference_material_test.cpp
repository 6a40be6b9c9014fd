/*
 * Checks how `gather_reference_material` turns a chat message, its attachments, the stored
 * passages and web results into one numbered prompt. The fixture supplies a ready engine whose
 * vectors put each stored chunk at a chosen distance from the question, and a web search that
 * answers from `m_web` or fails on request. Tests store chunks and set the toggles first, then
 * call `gather` and compare the sources with the prompt's text and the log.
 */
#include "chat/reference_material.hpp"

#include <gtest/gtest.h>

#include "distance_embedder.hpp"
#include "infra/runtime.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/knowledge_db.hpp"
#include "knowledge/knowledge_fixture.hpp"
#include "support/captured_log.hpp"

namespace tolvane::chat {
namespace {

using knowledge::testing::KnowledgeTest;
using testing::DistanceEmbedder;

constexpr std::string_view PROJECT = "novel";

// A ready engine over the test's knowledge base, a scripted web search, and an 8 GiB machine.
class ReferenceMaterial : public KnowledgeTest {
protected:
    // Makes the engine ready by hand, so searches use the distance embedder and nothing is loaded;
    // a test that wants a failing load sets the status back.
    ReferenceMaterial() {
        m_engine.model->model = std::make_unique<DistanceEmbedder>();
        m_engine.status->set(status::Ready{}, Announce::No);
    }
    // Stores a single chunk with the offset 7 under the given id. The embedder gives the same
    // vector for any question, so `distance` alone decides how near the chunk is. A failed ASSERT
    // leaves this function but not the test that called it.
    void store(std::string_view type, std::string_view id, double distance,
               std::optional<std::string> heading = std::nullopt) {
        auto db = knowledge::open_knowledge_db(PROJECT);
        ASSERT_TRUE(db) << db.error().message;
        ASSERT_TRUE(knowledge::insert_chunks(*db, type, id,
                                             {{"text of " + std::string(id), std::move(heading), 7,
                                               DistanceEmbedder::at_distance(distance)}},
                                             "h"));
    }
    SendChatMessageInput input(bool files, bool web) {
        SendChatMessageInput in;
        in.project_id = PROJECT;
        in.conversation_id = "c1";
        in.content = "Where is the key?";
        in.rag_files = files;
        in.rag_web = web;
        return in;
    }
    // The search notes the query before it fails or answers, so `m_queries` shows whether the web
    // was asked even when the search fails.
    PreparedPrompt gather(const SendChatMessageInput& in) {
        return gather_reference_material(
            in,
            {.embedding = m_engine,
             .loader = m_loader,
             .web_search = [this](std::string_view query) -> TextResult<std::vector<WebResult>> {
                 m_queries.emplace_back(query);
                 if (m_web_fails) return std::unexpected<std::string>("Invalid Brave API key");
                 return m_web;
             },
             .total_ram_gb = 8});
    }
    // One line for each source, such as "3 file notes/act1.md", so number, type and id are
    // compared in one go.
    static std::vector<std::string> ids(const PreparedPrompt& prompt) {
        std::vector<std::string> out;
        for (const RagSource& source : prompt.sources) {
            out.push_back(std::to_string(source.index) + " " + source.source_type + " " +
                          source.source_id);
        }
        return out;
    }

    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 1}};
    embedding::EmbeddingState m_engine;
    // Holds a pointer to the runtime's executor, so `m_runtime` has to be declared before it.
    embedding::EmbeddingLoader m_loader{
        .shelf = {.folder = m_data / "no-models", .blocking = &m_runtime.blocking_executor()},
        .load = {}};
    std::vector<WebResult> m_web;
    bool m_web_fails = false;
    std::vector<std::string> m_queries;
};

TEST_F(ReferenceMaterial, WithoutTogglesOrFilesTheMessageGoesAlone) {
    // Near enough to be used if file search were on, so its absence from the sources shows that
    // the toggle is respected.
    store("file", "a.md", 0.1);
    const PreparedPrompt prompt = gather(input(false, false));
    EXPECT_EQ(prompt.text, "Where is the key?");
    EXPECT_FALSE(prompt.has_context);
    EXPECT_TRUE(prompt.sources.empty());
    EXPECT_TRUE(m_queries.empty());
}

TEST_F(ReferenceMaterial, AnAttachedFileIsSourceOneEvenWithTheTogglesOff) {
    SendChatMessageInput in = input(false, false);
    // The file of nothing but white space is left out and takes no number, which is why a.md
    // becomes source 1 and the prompt speaks of one source.
    in.context_files = std::vector<ContextFilePayload>{{"blank.md", "text/markdown", "   \n", 4},
                                                       {"a.md", "text/markdown", "x", 1}};
    const PreparedPrompt prompt = gather(in);
    ASSERT_EQ(prompt.sources.size(), 1u);
    EXPECT_EQ(prompt.sources[0].index, 1);
    EXPECT_EQ(prompt.sources[0].source_type, "attached");
    EXPECT_EQ(prompt.sources[0].source_id, "a.md");
    EXPECT_EQ(prompt.sources[0].snippet, "x");
    EXPECT_EQ(prompt.sources[0].content_size, 1u);
    EXPECT_TRUE(prompt.has_context);
    EXPECT_NE(prompt.text.find("It contains exactly 1 source, numbered [1]."), std::string::npos)
        << prompt.text;
    EXPECT_NE(prompt.text.find("<context>\n[1] [Attached: a.md]\n    x\n\n</context>"),
              std::string::npos)
        << prompt.text;
    EXPECT_TRUE(prompt.text.ends_with("\n\nWhere is the key?"));
}

TEST_F(ReferenceMaterial, SourcesRunFromAttachmentsToPassagesToWebResults) {
    store("file", "notes/act1.md", 0.2, "Act 1");
    // These two sit on either side of the limit, which is itself included: 1.5 is kept and
    // 1.5000001 is dropped. The vector for 1.5 starts with 1 - 2.25 / 2 = -0.125, which a float
    // holds exactly.
    store("file", "far.md", 1.5000001);
    store("file", "edge.md", 1.5);
    // The nearest chunk of all, so its absence cannot be due to distance. The attachment is called
    // scene.md and the chunk chapters/scene.md, so the match does not need the full path.
    store("file", "chapters/scene.md", 0.1);  // covered by the attachment below
    m_web = {{"Keys", "https://example.com/keys", "All about keys."}};
    SendChatMessageInput in = input(true, true);
    in.context_files = std::vector<ContextFilePayload>{
        {"scene.md", "text/markdown", "Scene text", 10}, {"b.md", "text/markdown", "More", 4}};
    tolvane::testing::CapturedLog log("info");
    const PreparedPrompt prompt = gather(in);

    // The numbers run without a gap across the three kinds, and the nearer passage (0.2) comes
    // before the one at 1.5.
    EXPECT_EQ(ids(prompt), (std::vector<std::string>{"1 attached scene.md", "2 attached b.md",
                                                     "3 file notes/act1.md", "4 file edge.md",
                                                     "5 web https://example.com/keys"}));
    EXPECT_EQ(prompt.sources[2].heading_context, "Act 1");
    EXPECT_EQ(prompt.sources[2].char_offset, 7);
    // A web result has no heading of its own: its title takes that place and its description
    // becomes the snippet.
    EXPECT_EQ(prompt.sources[4].heading_context, "Keys");
    EXPECT_EQ(prompt.sources[4].snippet, "All about keys.");
    EXPECT_NE(prompt.text.find("It contains exactly 5 sources, numbered [1] through [5]."),
              std::string::npos);
    // The passages' numbers run on after the attachments.
    EXPECT_NE(prompt.text.find("[3] [Source: Act 1 | notes/act1.md]"), std::string::npos)
        << prompt.text;
    EXPECT_NE(
        prompt.text.find("[5] [Web: Keys]\n    All about keys.\n    URL: https://example.com/keys"),
        std::string::npos)
        << prompt.text;
    // The count covers the chunk dropped for the attachment, not far.md, which fell to the
    // distance limit.
    EXPECT_NE(
        log.text().find("[chat] RAG dedup: dropped 1 chunks already covered by attached files"),
        std::string::npos)
        << log.text();
    // The web is asked once, with the plain message and without the text of the attachments.
    EXPECT_EQ(m_queries, (std::vector<std::string>{"Where is the key?"}));
}

// Both searches fail in the same send. Each leaves its own warning, and the prompt falls back to
// the bare message, as if the toggles had been off.
TEST_F(ReferenceMaterial, FailedSearchesAreWarningsAndTheSendGoesOn) {
    // Undoes the fixture's Ready, so the file search has to load a model and finds none in the
    // folder.
    m_engine.status->set(status::Idle{}, Announce::No);  // no model on disk
    m_web_fails = true;
    tolvane::testing::CapturedLog log("warn");
    const PreparedPrompt prompt = gather(input(true, true));
    EXPECT_EQ(prompt.text, "Where is the key?");
    EXPECT_TRUE(prompt.sources.empty());
    EXPECT_NE(
        log.text().find("[rag] file search failed: Embedding model not downloaded. Download it "
                        "from Settings > Models."),
        std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("[rag] web search failed: Invalid Brave API key"), std::string::npos);
}

}  // namespace
}  // namespace tolvane::chat
