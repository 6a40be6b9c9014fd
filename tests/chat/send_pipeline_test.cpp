// The chat send end to end against a scripted OpenAI-compatible endpoint: the
// route, the stores, the reference material, the events and the Q&A memory.

#include "chat/send_pipeline.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "auth/auth_state.hpp"
#include "chat/chat_events.hpp"
#include "chat/conversations.hpp"
#include "chat/messages.hpp"
#include "distance_embedder.hpp"
#include "infra/clock.hpp"
#include "infra/runtime.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/knowledge_db.hpp"
#include "knowledge/knowledge_fixture.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llm_state.hpp"
#include "memory/coordination_pools.hpp"
#include "memory/manager.hpp"
#include "project/projects.hpp"
#include "support/loopback_http_server.hpp"

namespace tolvane::chat {
namespace {

using knowledge::testing::KnowledgeTest;
using tolvane::testing::LoopbackHttpServer;
using tolvane::testing::LoopbackReply;
using tolvane::testing::LoopbackRequest;

// One server-sent event with a single content delta, closed by the blank line that ends an event.
// The text goes into the JSON unescaped, so it must hold no quotes, backslashes or line breaks.
std::string token(std::string_view text) {
    return R"(data: {"choices":[{"delta":{"content":")" + std::string(text) + "\"}}]}\n\n";
}

// Runs the send against a loopback endpoint, with an embedder whose distances the test picks. The
// flags and the provider are plain members, so a test changes them between sends and the next
// lookup sees the change.
class SendPipeline : public KnowledgeTest {
protected:
    // The project must exist before a test calls message() or memories(), which both use its id.
    // The embedder is put in place by hand and the status set to Ready, so no model has to be
    // loaded from the loader's folder.
    SendPipeline() {
        auto project = project::create_project("Novel", "user-1");
        EXPECT_TRUE(project) << project.error().message;
        m_project = project->id;
        m_engine.model->model = std::make_unique<testing::DistanceEmbedder>();
        m_engine.status->set(status::Ready{}, Announce::No);
        // Each event is kept as its name, a space and its JSON, so one string comparison covers
        // both the kind and the payload. The lock is there because a send may report from another
        // thread than the test's.
        set_chat_event_sender([this](std::string_view name, std::string json) -> TextResult<void> {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(std::string(name) + " " + json);
            return {};
        });
    }
    // The sender is cleared first because it captures this fixture. The runtime is then shut down,
    // with five seconds to do it, while the members its background work may use are still alive;
    // they are destroyed only after this body.
    ~SendPipeline() override {
        set_chat_event_sender({});
        m_runtime.shutdown(std::chrono::seconds(5));
    }

    // Built anew for each send from the fixture's members, which must outlive any work the send
    // leaves behind.
    ChatServices services() {
        return {.waiting = m_runtime.waiting_executor(),
                .blocking = m_runtime.blocking_executor(),
                .auth = m_auth,
                .places = {m_data.path(), system_clock()},
                .llm = m_llm,
                .backend = m_backend,
                .memory = *m_memory,
                .pools = memory::coordination_pools(m_memory),
                .embedding = m_engine,
                .loader = m_loader,
                .web_search = {},
                .find_provider =
                    [this](std::string_view id) -> TextResult<std::optional<ModelProvider>> {
                    // The three outcomes stay apart: an error when the store cannot be read, an
                    // empty optional when the id is unknown or the provider disabled, and the
                    // provider otherwise. The error is tested first, so it wins over a disabled
                    // provider.
                    if (m_store_unreadable)
                        return std::unexpected<std::string>("the store is unreadable");
                    if (id == m_provider.id && m_provider.enabled) return m_provider;
                    return std::nullopt;
                },
                .total_ram_gb = 8};
    }
    // The plainest input: the provider id matches m_provider, both reference toggles are off and
    // no conversation is named, so a send with it starts a new one. Tests change single fields
    // from here.
    SendChatMessageInput message(std::string content) {
        SendChatMessageInput in;
        in.project_id = m_project;
        in.content = std::move(content);
        in.chat_provider = "p1";
        in.rag_files = false;
        in.rag_web = false;
        return in;
    }
    // Returns a copy made under the lock, so the caller can compare it while later events still
    // arrive.
    std::vector<std::string> events() {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Counts only chunks of source type 'chat', so files a test puts into the same database do not
    // add to it.
    std::size_t memories() {
        auto db = knowledge::open_knowledge_db(m_project);
        // COUNT(*) gives exactly one row even for an empty table, so column 0 can be read after a
        // single step.
        auto rows = db->prepare("SELECT COUNT(*) FROM doc_chunks WHERE source_type = 'chat'");
        (void)rows->step();
        return static_cast<std::size_t>(rows->column_int64(0));
    }

    // The request body picks the reply: a message containing "fail please" gets a plain 500,
    // anything else a stream of two tokens and the closing marker. The split into two tokens lets
    // a test tell streaming from a reply sent whole.
    LoopbackHttpServer m_endpoint{[](const LoopbackRequest& request) {
        LoopbackReply reply;
        if (request.body.find("fail please") != std::string::npos) {
            reply.status = 500;
            reply.body = "the model crashed";
            return reply;
        }
        reply.headers = {{"Content-Type", "text/event-stream"}};
        reply.chunks = {token("The key "), token("is under the mat."), "data: [DONE]\n\n"};
        return reply;
    }};
    // Declaration order matters from here on: m_loader takes the address of this runtime's
    // executor, and m_provider asks the endpoint above for its URL, so both must come after what
    // they use.
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 2}};
    auth::AuthState m_auth{auth::make_auth_config(std::nullopt)};
    local_llm::LlmState m_llm;
    local_llm::LlamaBackendHolder m_backend{nullptr};
    std::shared_ptr<memory::MemoryManager> m_memory = memory::MemoryManager::create();
    embedding::EmbeddingState m_engine;
    embedding::EmbeddingLoader m_loader{
        .shelf = {.folder = m_data / "no-models", .blocking = &m_runtime.blocking_executor()},
        .load = {}};
    ModelProvider m_provider{.id = "p1",
                             .kind = ProviderKind::OpenaiCompatible,
                             .label = "Local server",
                             .base_url = m_endpoint.url("/v1/"),
                             .model = "chain"};
    bool m_store_unreadable = false;
    std::string m_project;
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// The reply is the two tokens joined with nothing between them: "The key " and "is under the mat."
// The conversation comes back in the result because the input named none.
TEST_F(SendPipeline, ANewConversationGetsBothMessagesAndTheStreamedReply) {
    auto sent = send_chat_message(services(), message("Where is the key?"));
    ASSERT_TRUE(sent) << sent.error().message;
    ASSERT_TRUE(sent->conversation);
    EXPECT_EQ(sent->conversation->title, "New Chat");
    EXPECT_EQ(sent->conversation->writing_style, "creative");
    EXPECT_EQ(sent->conversation_id, sent->conversation->id);
    EXPECT_EQ(sent->user_message.content, "Where is the key?");
    EXPECT_EQ(sent->assistant_message.content, "The key is under the mat.");
    EXPECT_FALSE(sent->is_local_llm);
    EXPECT_EQ(sent->local_model_variant, LocalModelVariant::Vllm);

    auto stored = ops::get_messages(m_project, sent->conversation_id, 10, 0);
    ASSERT_TRUE(stored) << stored.error().display();
    ASSERT_EQ(stored->size(), 2u);
    // The opening that all three events share; each expected string adds only its own last field
    // and the closing brace.
    const std::string ids = R"({"projectId":")" + m_project + R"(","conversationId":")" +
                            sent->conversation_id + R"(",)";
    EXPECT_EQ(events(),
              (std::vector<std::string>{"chat:thinking " + ids + R"("thinking":true})",
                                        "chat:token " + ids + R"("token":"The key "})",
                                        "chat:token " + ids + R"("token":"is under the mat."})"}));
    // Both toggles off: nothing is remembered.
    EXPECT_EQ(memories(), 0u);
    // The endpoint got the message itself, with the default system prompt.
    const std::string body = m_endpoint.requests().at(0).body;
    EXPECT_NE(body.find(R"("content":"You are a helpful writing assistant.")"), std::string::npos)
        << body;
    EXPECT_EQ(m_endpoint.requests().at(0).target, "/v1/chat/completions");
}

// Unknown and disabled providers give the same message, while an unreadable store gives its own
// with the cause attached. The lookup has to come before any write, or the empty conversation list
// at the end would not hold.
TEST_F(SendPipeline, AnUnknownDisabledOrUnreadableProviderStoresNothing) {
    const std::string unavailable =
        "The selected model provider is unavailable or was removed. Pick a different model in "
        "the chat settings.";
    SendChatMessageInput other_case = message("Hello");
    other_case.chat_provider = "Cloud";
    EXPECT_EQ(send_chat_message(services(), other_case).error(), unavailable);
    m_provider.enabled = false;
    EXPECT_EQ(send_chat_message(services(), message("Hello")).error(), unavailable);
    // The provider is still disabled here; the lookup error is expected all the same because the
    // store is checked first.
    m_store_unreadable = true;
    EXPECT_EQ(send_chat_message(services(), message("Hello")).error(),
              "Could not look up the selected model provider: the store is unreadable");
    EXPECT_TRUE(ops::list_conversations(m_project)->empty());
    EXPECT_TRUE(m_endpoint.requests().empty());
}

// The named conversation is not created on the fly. Storing the user's message breaks the foreign
// key, and the send stops there, before the endpoint is asked.
TEST_F(SendPipeline, AConversationThatDoesNotExistEndsAtTheUsersMessage) {
    SendChatMessageInput in = message("Hello");
    in.conversation_id = "no-such-conversation";
    auto sent = send_chat_message(services(), in);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(),
              Rejection("Database error: FOREIGN KEY constraint failed", ErrorKind::Database));
    EXPECT_TRUE(ops::list_conversations(m_project)->empty());
    EXPECT_TRUE(m_endpoint.requests().empty());
}

// The user's message is stored before the endpoint is called and is not taken back when the call
// fails, so the new conversation holds one row, with the role "user".
TEST_F(SendPipeline, AFailedReplyLeavesTheUsersMessageWithoutAnAnswer) {
    auto sent = send_chat_message(services(), message("fail please"));
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "Model endpoint error 500: the model crashed");
    const auto conversations = ops::list_conversations(m_project);
    ASSERT_EQ(conversations->size(), 1u);
    auto stored = ops::get_messages(m_project, (*conversations)[0].id, 10, 0);
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ((*stored)[0].role, "user");
}

// With the file toggle on, the stored chunk is found, named in the reply's sources and announced
// before any token.
TEST_F(SendPipeline, ProjectSourcesTravelWithTheReplyAndTheExchangeIsRemembered) {
    {
        // The inner scope closes this connection before the send. The chunk's vector is made for a
        // distance of 0.3, which must count as close enough for the search to return it.
        auto db = knowledge::open_knowledge_db(m_project);
        ASSERT_TRUE(knowledge::insert_chunks(*db, "file", "draft.md",
                                             {{"The key is under the mat.", "Act 1", 0,
                                               testing::DistanceEmbedder::at_distance(0.3)}},
                                             "h"));
    }
    SendChatMessageInput in = message("Where is the key?");
    in.rag_files = true;
    in.conversation_title = "Keys";
    auto sent = send_chat_message(services(), in);
    ASSERT_TRUE(sent) << sent.error().message;
    ASSERT_TRUE(sent->assistant_message.rag_sources);
    ASSERT_EQ(sent->assistant_message.rag_sources->size(), 1u);
    EXPECT_EQ((*sent->assistant_message.rag_sources)[0].source_id, "draft.md");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(events().front().rfind("rag:sources ", 0), 0u) << events().front();
    // The endpoint got the reference prompt, without history.
    EXPECT_NE(m_endpoint.requests().at(0).body.find("It contains exactly 1 source"),
              std::string::npos);

    // The exchange may be remembered after the send has returned, so the test polls every 10 ms
    // for at most ten seconds. The loop leaves on the first row, and the check after it reports a
    // timeout as 0 against 1.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (memories() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(memories(), 1u);
}

}  // namespace
}  // namespace tolvane::chat
