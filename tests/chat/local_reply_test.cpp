/*
 * Drives `local_reply` from a model that is not ready, through a load that fails, to a streamed
 * answer of the small chain model. The fixture owns what a reply needs and hands it over in
 * `reply()`, while a chat event sender it installs records what is sent to the page. The tests
 * choose the path by setting the status, and the pipeline where one is wanted, before they call
 * `reply()`; they then compare the result with the recorded events.
 */
#include "chat/local_reply.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "auth/auth_state.hpp"
#include "chat/summaries.hpp"
#include "infra/runtime.hpp"
#include "infra/unicode_space.hpp"
#include "local_llm/chain_model.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llm_state.hpp"
#include "project/projects.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::chat {
namespace {

class LocalReply : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so `TOLVANE_DATA_DIR` already points at
    // the temporary folder when the project is created.
    LocalReply() {
        auto project = project::create_project("Novel", "user-1");
        EXPECT_TRUE(project) << project.error().message;
        m_input.project_id = project->id;
        m_input.content = "hello";
        // Keeps an event as its name, a space and its JSON, and reports success. The lambda holds
        // `this`, so it must not stay installed after the fixture is gone.
        set_chat_event_sender([this](std::string_view name, std::string json) -> TextResult<void> {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(std::string(name) + " " + json);
            return {};
        });
    }
    // Takes the sender out while the mutex and the event list it uses still exist.
    ~LocalReply() override { set_chat_event_sender({}); }

    KindedResult<std::string> reply() {
        return local_reply({.input = m_input,
                            .conversation_id = "c1",
                            .prompt = m_prompt,
                            .llm = m_llm,
                            .backend = m_backend,
                            .auth = m_auth,
                            .blocking = m_runtime.blocking_executor(),
                            .events = m_send_events});
    }
    // Gives a copy made under the sender's lock, so a test can go through it while further events
    // arrive.
    std::vector<std::string> events() {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

    tolvane::testing::TempDir m_data;
    tolvane::testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    // The model shelf is in the application folder: a model this machine's user
    // downloaded must not be found here.
    tolvane::testing::TempDir m_app_home;
    tolvane::testing::ScopedEnv m_app_env{"XDG_DATA_HOME", m_app_home.path().string()};
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 1}};
    local_llm::LlmState m_llm;
    local_llm::LlamaBackendHolder m_backend{nullptr};
    auth::AuthState m_auth{auth::make_auth_config(std::nullopt)};
    SendChatMessageInput m_input;
    PreparedPrompt m_prompt{.text = "hello", .sources = {}, .has_context = false};
    // The conversation is the same "c1" that `reply()` passes; both ids come back in the JSON of
    // the thinking event.
    SendEvents m_send_events{"novel", "c1"};
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

TEST_F(LocalReply, AModelThatIsNotReadyRefusesBeforeAnythingIsAsked) {
    const std::vector<std::pair<local_llm::LlmStatus, std::string>> cases = {
        {status::Loading{}, "Local LLM is still loading. Please wait a moment and try again."},
        {status::Downloading{10},
         "Local LLM is still loading. Please wait a moment and try again."},
        {status::Error{"bad file"}, "Local LLM unavailable: bad file"},
    };
    // The list of events grows through the whole test, so the single event counted at the end also
    // shows that these three refusals sent none.
    for (const auto& [state, text] : cases) {
        m_llm.status->set(state, Announce::No);
        auto refused = reply();
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), text);
    }
    // Ready without a pipeline in the slot: the status lets the call through, and the missing
    // pipeline is what fails it.
    m_llm.status->set(status::Ready{}, Announce::No);
    EXPECT_EQ(reply().error(), "Local LLM pipeline not loaded");
    // Only the last one got as far as asking the model.
    EXPECT_EQ(events().size(), 1u);
}

// No model on disk and no cloud to fetch one from: the load's failure reaches
// the chat with its kind, so the page words it by the kind.
TEST_F(LocalReply, AFailedLoadAnswersItsDisplayTextWithItsKind) {
    // No status is set here, unlike in the other tests, so the call starts from the state's
    // initial one and tries to load.
    auto refused = reply();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              "Internal error: Not authenticated \u2014 cannot download model");
    EXPECT_EQ(refused.error().kind, ErrorKind::Internal);
    EXPECT_TRUE(events().empty());
}

TEST_F(LocalReply, TheReplyStreamsItsPiecesAndKeepsTheSummary) {
    // The pipeline goes in before the status says Ready; the other way round is the "pipeline not
    // loaded" case above.
    m_llm.main_slot->pipeline.emplace(
        local_llm::testing::load_chain_pipeline({1024, 8, -1, local_llm::ModelTier::Small}));
    m_llm.status->set(status::Ready{}, Announce::No);
    summaries::write_summary(m_input.project_id, "c1", "Earlier, they met.");
    auto answered = reply();
    ASSERT_TRUE(answered) << answered.error().message;
    std::string streamed;
    for (const std::string& event : events()) {
        if (event.starts_with("chat:token ")) {
            // `"token":"` is 9 characters long, and the 2 taken off the end are the closing quote
            // and brace. An event ending in `"token":"ab"}` therefore gives `ab`. This relies on
            // the token being the last field and on its text needing no JSON escapes.
            const std::size_t at = event.find(R"("token":")") + 9;
            streamed += event.substr(at, event.size() - at - 2);
        }
    }
    EXPECT_EQ(events().front(),
              R"(chat:thinking {"projectId":"novel","conversationId":"c1","thinking":true})");
    EXPECT_FALSE(streamed.empty());
    // What streamed is the reply (trimmed) before any note it carries at its end.
    EXPECT_EQ(answered->rfind(trim_unicode_space(streamed), 0), 0u) << *answered;
    // The summary written before the reply must come through it unchanged.
    EXPECT_EQ(summaries::read_summary(m_input.project_id, "c1"), "Earlier, they met.");
}

}  // namespace
}  // namespace tolvane::chat
