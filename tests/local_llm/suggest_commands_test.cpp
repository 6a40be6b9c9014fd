/*
 * Calls the suggestion commands by name through their table, with the chain model standing in for
 * a real one, and checks the reply, the status events and the log. A suggestion depends on the
 * status: a model that is downloaded gets loaded first, a ready one is used at once, and others
 * are refused or lead to a download. Status and pipeline are separate parts of LlmState, and tests
 * set either directly to start from a chosen point. A refusal names the status to the caller,
 * while other failures give one fixed sentence and leave the cause in the log.
 */
#include "local_llm/suggest_commands.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "auth/auth_state.hpp"
#include "chain_model.hpp"
#include "infra/json/codec.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llm_state.hpp"
#include "local_llm/model_files.hpp"
#include "local_llm/model_variants.hpp"
#include "memory/manager.hpp"
#include "support/captured_log.hpp"
#include "support/command_call.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_llm {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::CommandReply;

constexpr std::string_view FAILED = "An unexpected error occurred. Please try again.";

// The commands with every state they reach: an application directory whose
// model folder the test fills, a data directory whose prompts file sends the
// passage alone, and no cloud, so any download fails.
class SuggestCommands : public ::testing::Test {
protected:
    SuggestCommands() {
        m_state.manage(m_llm);
        m_state.manage(m_manager);
        m_state.manage(
            std::make_shared<LlamaBackendHolder>(LlamaBackendHolder{LlamaBackend::acquire()}));
        m_state.manage(std::make_shared<auth::AuthState>(auth::make_auth_config(std::nullopt)));
        // The runtime is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would call delete on an object that did not come from new.
        m_state.manage(std::shared_ptr<Runtime>(&m_runtime, [](Runtime*) {}));
        tolvane::testing::write_file(m_data.path() / "prompts/local_llm.txt", "{context}");
    }
    // The destructor body runs before the members are destroyed, so work on the runtime gets up to
    // five seconds to end while what it uses still exists.
    ~SuggestCommands() override { m_runtime.shutdown(std::chrono::seconds(5)); }

    CommandReply call(std::string_view name, const std::string& arguments) {
        return tolvane::testing::call_command(
            tolvane::testing::command_named(suggest_command_table(), name), arguments, m_state);
    }
    // to_text adds the quotes and the escapes, so a passage with quotes or line breaks still makes
    // valid JSON.
    CommandReply suggest(std::string_view passage) {
        return call("logit_suggest", R"({"context":)" + json::to_text(std::string(passage)) + "}");
    }
    // Puts the same model under both file names, so the real machine's memory, which decides
    // between them, does not matter to the test. Call it once per test: copy_file fails if the
    // target exists.
    void place_model() {
        const fs::path folder = llm_model_dir(paths::app_data_dir());
        fs::create_directories(folder);
        fs::copy_file(testing::chain_model_path(), folder / SMALL_MODEL_FILE);
        fs::copy_file(testing::chain_model_path(), folder / LARGE_MODEL_FILE);
    }
    // Returns a copy made under the lock that the status callback takes too, so a test can read
    // the list even while another thread reports a status.
    std::vector<std::string> events() {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

    tolvane::testing::TempDir m_home;
    tolvane::testing::TempDir m_data;
    // Members are built in the order they stand: the folders before the variables that point to
    // them, and the variables before the states below. Destruction runs the other way.
    tolvane::testing::ScopedEnv m_app{"XDG_DATA_HOME", m_home.path().string()};
    tolvane::testing::ScopedEnv m_data_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    std::mutex m_mutex;
    std::vector<std::string> m_events;
    // The callback uses m_mutex and m_events through this, so both have to be declared above it.
    std::shared_ptr<LlmState> m_llm = std::make_shared<LlmState>([this](const LlmStatus& status) {
        const std::lock_guard lock(m_mutex);
        m_events.push_back(json::to_text(status));
    });
    std::shared_ptr<memory::MemoryManager> m_manager = memory::MemoryManager::create();
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 2}};
    // Declared last and so destroyed first: it drops its pointers, including the one to m_runtime
    // that owns nothing, while the members are still there.
    ManagedState m_state;
};

struct NotReadyCase {
    const char* name;
    LlmStatus status;
    const char* answer;

    friend void PrintTo(const NotReadyCase& c, std::ostream* out) { *out << c.name; }
};

class SuggestNotReady : public SuggestCommands,
                        public ::testing::WithParamInterface<NotReadyCase> {};

TEST_P(SuggestNotReady, RefusesWithTheStatusNamed) {
    // Announce::No sets the status without calling back, so the empty event list below speaks for
    // the command alone.
    m_llm->status->set(GetParam().status, Announce::No);
    const CommandReply reply = suggest("z a");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, GetParam().answer);
    EXPECT_TRUE(events().empty());
}

// The answer carries the status's fields along with its name. An error message is quoted and
// escaped: the raw text holds two quotes, a backslash and a line break, and the answer shows each
// as an escape sequence.
INSTANTIATE_TEST_SUITE_P(
    Statuses, SuggestNotReady,
    ::testing::Values(NotReadyCase{"checking", status::Checking{}, "model not ready: Checking"},
                      NotReadyCase{"loading", status::Loading{}, "model not ready: Loading"},
                      NotReadyCase{"downloading", status::Downloading{42},
                                   "model not ready: Downloading { pct: 42 }"},
                      NotReadyCase{"error_quoted", status::Error{"disk \"full\"\\\n"},
                                   R"(model not ready: Error { message: "disk \"full\"\\\n" })"}),
    [](const auto& test) { return std::string(test.param.name); });

// The reply is JSON, hence the quotes inside the expected text. The model continues "z a" with "b
// c", and the passage itself is not repeated.
TEST_F(SuggestCommands, DownloadedModelsAreLoadedThenTheSuggestionComes) {
    place_model();
    m_llm->status->set(status::Downloaded{}, Announce::No);
    const CommandReply reply = suggest("z a");
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, R"("b c")");
    EXPECT_EQ(reply.count, 1);
    // Downloaded was set silently, so the list starts with the loading that the command caused.
    EXPECT_EQ(events(),
              (std::vector<std::string>{R"({"status":"loading"})", R"({"status":"ready"})"}));
    // A second one finds the model ready and loads nothing.
    EXPECT_EQ(suggest("c").text, R"("")");
    EXPECT_EQ(events().size(), 2U);
}

// The status stays as LlmState creates it and no file is placed, so the command tries a download,
// which cannot succeed without a cloud. The last check makes sure that the failure leaves the slot
// empty.
TEST_F(SuggestCommands, NoModelAndNoCloudFailsWithTheSentenceAndLogsTheDownloadsError) {
    tolvane::testing::CapturedLog log("off,studio_lib::infra::error=error");
    const CommandReply reply = suggest("z a");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, FAILED);
    EXPECT_NE(log.text().find("Internal error: "), std::string::npos) << log.text();
    EXPECT_FALSE(m_llm->main_slot->pipeline.has_value());
}

// The status alone does not prove that a pipeline is there. When the two are out of step the
// command reports an error instead of using an empty optional.
TEST_F(SuggestCommands, ReadyWithAnEmptySlotIsPipelineNotLoaded) {
    m_llm->status->set(status::Ready{}, Announce::No);
    tolvane::testing::CapturedLog log("off,studio_lib::infra::error=error");
    const CommandReply reply = suggest("z a");
    EXPECT_EQ(reply.text, FAILED);
    EXPECT_NE(log.text().find("Internal error: pipeline not loaded"), std::string::npos)
        << log.text();
}

TEST_F(SuggestCommands, APromptOverTheContextIsRefusedWithASentenceInTheLog) {
    // Loaded by hand rather than through place_model, because the test needs a context of 8
    // tokens. The eight words of the passage come to 9 tokens, one too many.
    LlmPipeline pipeline = testing::load_chain_pipeline({8, 2048, 0, ModelTier::Small});
    m_llm->main_slot->pipeline.emplace(std::move(pipeline));
    m_llm->status->set(status::Ready{}, Announce::No);
    tolvane::testing::CapturedLog log("off,studio_lib::infra::error=error");
    EXPECT_EQ(suggest("z z z z z z z z").text, FAILED);
    EXPECT_NE(log.text().find("The prompt is 9 tokens long, more than the 8 tokens the model's "
                              "context holds."),
              std::string::npos)
        << log.text();
}

// The slot is taken for llm (the other resident heavy engine unloaded) and
// given back when the answer is out: the next heavy engine gets it at once
// and unloads the model in turn.
TEST_F(SuggestCommands, HoldsTheHeavyServiceSlotForTheRunAndGivesItBack) {
    // Atomic, so that the count holds even if the unload is called on another thread.
    std::atomic<int> embedding_unloads{0};
    m_manager->register_unload(memory::ServiceId::Embedding,
                               std::make_shared<const std::function<void()>>(
                                   [&embedding_unloads] { ++embedding_unloads; }));
    // The callback has its own shared pointer, which keeps the state alive for as long as the
    // callback exists.
    m_manager->register_unload(
        memory::ServiceId::Llm,
        std::make_shared<const std::function<void()>>([llm = m_llm] { unload_for_memory(*llm); }));
    // Makes Embedding the resident engine. The result is not kept, yet the engine's unload is
    // still called when llm takes over, once as checked below.
    ASSERT_TRUE(m_manager->acquire_heavy(memory::ServiceId::Embedding));
    place_model();
    m_llm->status->set(status::Downloaded{}, Announce::No);

    ASSERT_EQ(suggest("z a").text, R"("b c")");
    EXPECT_EQ(embedding_unloads.load(), 1);
    // The model stays loaded after the answer, so the empty slot further down is the work of the
    // second acquire_heavy and not of the command.
    ASSERT_TRUE(m_llm->main_slot->pipeline.has_value());

    auto next = m_manager->acquire_heavy(memory::ServiceId::Embedding);
    ASSERT_TRUE(next);
    EXPECT_FALSE(m_llm->main_slot->pipeline.has_value());
    // The unload goes back to downloaded, a status from which the next suggestion can load the
    // model again.
    EXPECT_EQ(json::to_text(m_llm->status->get()), R"({"status":"downloaded"})");
}

// Nothing lowers the flag between the two calls, so the second finds it raised already and has to
// succeed just the same. "null" is the JSON of a command without a result.
TEST_F(SuggestCommands, AbortRaisesTheChatFlagWhetherOrNotAChatRuns) {
    for (int i = 0; i < 2; ++i) {
        const CommandReply reply = call("abort_chat_inference", "{}");
        EXPECT_TRUE(reply.ok);
        EXPECT_EQ(reply.text, "null");
        EXPECT_TRUE(m_llm->chat_abort->load());
    }
}

// The expected value comes from the same memory reader, so the test holds on any machine.
TEST_F(SuggestCommands, TotalRamIsTheMachinesInWholeGib) {
    const CommandReply reply = call("system_total_ram_gb", "{}");
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text,
              std::to_string(memory::whole_gib(memory::read_system_memory().total_bytes)));
    // Parts of a GiB are dropped, not rounded: 159 / 10 is 15.9 and gives 15. The 64-bit type
    // matters, as 159 shifted by 30 does not fit in 32 bits.
    EXPECT_EQ(memory::whole_gib((std::uint64_t{159} << 30) / 10), 15U) << "15.9 GiB";
}

}  // namespace
}  // namespace tolvane::local_llm
