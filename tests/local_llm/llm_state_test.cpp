/*
 * Exercises the shared model state through its whole life: the start-up check, loading, unloading
 * and deletion. Each test drives one of these operations on an LlmState and then compares three
 * things: the status stored in it, the status events it announced, and the pipelines in its main
 * and rag slots. Stored status and events are checked separately because a status can be set
 * without being announced. Model files are copies of one test model placed under the real file
 * names, and the machine's memory size is supplied by the test, so the choice of model does not
 * depend on the host.
 */
#include "local_llm/llm_state.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "chain_model.hpp"
#include "infra/json/codec.hpp"
#include "infra/runtime.hpp"
#include "local_llm/generation.hpp"
#include "local_llm/model_deletion.hpp"
#include "local_llm/model_loading.hpp"
#include "local_llm/startup_status.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_llm {
namespace {

namespace fs = std::filesystem;
// Kept in 64 bits so that sizes such as 24 * GIB do not overflow.
constexpr std::uint64_t GIB = std::uint64_t{1} << 30;

// The state with every "logit:status" it announces, in order.
class Announced {
public:
    // The callback captures this, and state is constructed before m_mutex and m_events, so it must
    // first be called once the whole object exists.
    Announced()
        : state([this](const LlmStatus& status) {
              // Statuses may be set from executor or test threads while the test's own thread
              // reads the list.
              const std::lock_guard lock(m_mutex);
              m_events.push_back(json::to_text(status));
          }) {}

    // Returns a copy made under the lock, so a comparison works on a fixed list even if another
    // event arrives meanwhile.
    std::vector<std::string> events() {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Reads the status held now, whether or not it was announced: after set(..., Announce::No)
    // this text changes while events() stays the same.
    std::string stored() const { return json::to_text(state.status->get()); }

    LlmState state;

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

class StateTest : public ::testing::Test {
protected:
    // Describes the model folder together with a made-up memory reading, so shelf(8) behaves as a
    // machine with 8 GiB. The lambda copies ram_gb because the shelf is used after this call has
    // returned.
    ModelShelf shelf(std::uint64_t ram_gb) {
        return {m_dir / "ckpt/logit",
                [ram_gb] {
                    return memory::SystemMemory{ram_gb * GIB, 0};
                },
                &m_runtime.blocking_executor()};
    }
    // Gives the test model the wanted file name, so that any name can be loaded for real.
    // copy_file throws if the target exists, so one test can place a given name only once.
    void place(std::string_view file) {
        fs::create_directories(m_dir / "ckpt/logit");
        fs::copy_file(testing::chain_model_path(), m_dir / "ckpt/logit" / file);
    }
    // Fills the main slot directly, without load_models and without changing the status; tests set
    // the status themselves. It does not take the slot's mutex, so call it before starting threads
    // that use the slot.
    void put_main(std::string name) {
        LlmPipeline pipeline = testing::load_chain_pipeline({128, 64, 0, ModelTier::Small});
        pipeline.model_name = std::move(name);
        m_announced.state.main_slot->pipeline.emplace(std::move(pipeline));
    }

    // Declared first and so destroyed last: the executor handed out by shelf() outlives the state
    // the tests run on it.
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 2}};
    tolvane::testing::TempDir m_dir;
    Announced m_announced;
    // A shorthand that must follow m_announced, to which it is bound.
    LlmState& m_state = m_announced.state;
};

TEST_F(StateTest, StartsIdleWithNothingLoaded) {
    EXPECT_EQ(m_announced.stored(), R"({"status":"idle"})");
    const LlmInfo info = llm_info(m_state);
    EXPECT_EQ(info.device, "none");
    EXPECT_EQ(info.model_name, "not loaded");
}

TEST_F(StateTest, StartUpCheckAnnouncesCheckingThenWhatItFound) {
    // get() waits for the check to finish, so both of its events are in the list before the
    // comparison.
    report_startup_llm_status(m_state, shelf(8)).get();
    EXPECT_EQ(m_announced.events(),
              (std::vector<std::string>{R"({"status":"checking"})", R"({"status":"idle"})"}));
    place(SMALL_MODEL_FILE);
    report_startup_llm_status(m_state, shelf(8)).get();
    // The list still holds the two events of the first check, hence only the newest is compared.
    EXPECT_EQ(m_announced.events().back(), R"({"status":"downloaded"})");
    EXPECT_EQ(m_announced.stored(), R"({"status":"downloaded"})");
    // The check never loads.
    EXPECT_EQ(llm_info(m_state).model_name, "not loaded");
}

TEST_F(StateTest, AnErrorMessageIsEscapedInItsEvent) {
    m_state.status->set(status::Error{"bad \"file\"\nhere"}, Announce::Yes);
    // Inside the raw string, \" and \n are two characters each, so the quote and the line break of
    // the message must both arrive in escaped form.
    EXPECT_EQ(m_announced.events().back(), R"({"status":"error","message":"bad \"file\"\nhere"})");
}

TEST_F(StateTest, DeleteUnloadsAnnouncesIdleAndRemovesTheFolder) {
    place(SMALL_MODEL_FILE);
    put_main("logit-q4");
    // Not announced, so that the idle event of the deletion is the only one in the list below.
    m_state.status->set(status::Ready{}, Announce::No);
    tolvane::testing::CapturedLog log("off,llm=info");
    ASSERT_TRUE(delete_models(m_state, m_dir / "ckpt/logit", m_runtime.blocking_executor()));
    EXPECT_FALSE(fs::exists(m_dir / "ckpt/logit"));
    EXPECT_EQ(llm_info(m_state).model_name, "not loaded");
    EXPECT_EQ(m_announced.events(), std::vector<std::string>{R"({"status":"idle"})"});
    EXPECT_NE(log.text().find("LLM models deleted"), std::string::npos);
}

TEST_F(StateTest, DeleteOfAFolderNeverMadeSucceeds) {
    // The folder is missing here, and deletion treats that as already done instead of reporting an
    // error.
    ASSERT_TRUE(delete_models(m_state, m_dir / "ckpt/logit", m_runtime.blocking_executor()));
    EXPECT_EQ(m_announced.stored(), R"({"status":"idle"})");
}

// A generation holds the main slot; the unload must neither wait for its
// end nor free the model under it.
TEST_F(StateTest, AnUnloadStopsARunningGenerationAtItsNextToken) {
    put_main("logit-q4");
    m_state.status->set(status::Ready{}, Announce::Yes);
    // Taken after Ready is announced, as the baseline for showing that the unload adds no event.
    const std::size_t announced = m_announced.events().size();
    // Two handshakes fix the order: started tells the test that the generation is under way, and
    // release keeps it paused until the stop flag is up.
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::optional<TextResult<GenerationOutcome>> outcome;
    std::thread generation([&] {
        // Held for the whole generation, as the unload needs this same mutex before it can empty
        // the slot.
        const std::lock_guard slot(m_state.main_slot->mutex);
        int pieces = 0;
        outcome = run_generation(
            *m_state.main_slot->pipeline, "z", {}, 1000,
            {.stop = m_state.generation_stop.get(), .on_piece = [&](std::string_view) {
                 // The second piece parks the generation in the middle of its run. With the flag
                 // raised during that pause, the next check ends it, which gives exactly 2
                 // generated tokens, far below the 1000 passed in.
                 if (++pieces == 2) {
                     started.set_value();
                     released.wait();
                 }
                 // The callback asks to go on, so the stop can only come from the flag.
                 return PieceVerdict::Continue;
             }});
    });
    started.get_future().wait();
    // Needs a thread of its own because it blocks on the slot until the generation lets go.
    std::thread unload([&] { unload_for_memory(m_state); });
    // The unload raises the flag before it waits for the slot.
    while (!m_state.generation_stop->load()) std::this_thread::yield();
    // Released only after the flag was seen; releasing earlier would let further tokens through
    // and make the count vary.
    release.set_value();
    unload.join();
    generation.join();

    // outcome is written by the generation thread and read here only after join. The check covers
    // first that there is an outcome at all, then that it is not an error.
    ASSERT_TRUE(outcome && *outcome) << (outcome ? outcome->error() : "no outcome");
    EXPECT_TRUE((*outcome)->stopped);
    EXPECT_EQ((*outcome)->n_generated, 2);
    EXPECT_FALSE(m_state.main_slot->pipeline.has_value());
    // The flag must be lowered again, or the next generation would stop at once.
    EXPECT_FALSE(m_state.generation_stop->load());
    EXPECT_EQ(m_announced.stored(), R"({"status":"downloaded"})");
    EXPECT_EQ(m_announced.events().size(), announced) << "the memory unload announces nothing";
}

// A starting situation for load_models and all that should be seen afterwards. An absent
// error_prefix means that the load must succeed, and an absent main or rag means that the slot
// must stay empty.
struct LoadCase {
    const char* name;
    std::uint64_t ram_gb;
    // Names that get a working copy of the test model.
    std::vector<std::string_view> files;
    // Names that exist on disk but hold content that cannot be loaded.
    std::vector<std::string_view> junk;
    // What the download places, when it is asked for.
    std::optional<std::string_view> downloads;
    bool shutting_down;
    std::optional<std::string> error_prefix;
    // Beginnings of the expected events, in order; their number must match exactly.
    std::vector<std::string> events;
    std::optional<std::string> main;
    std::optional<std::string> rag;
    bool download_ran;

    // Lets a failing case be reported by its name instead of a dump of the struct's bytes.
    friend void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }
};

class LoadModels : public StateTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadModels, FillsTheSlotsAndAnnouncesEachChange) {
    const LoadCase& c = GetParam();
    for (std::string_view file : c.files) place(file);
    for (std::string_view file : c.junk) {
        tolvane::testing::write_file(m_dir / "ckpt/logit" / file, "GGUF truncated");
    }
    const std::atomic<bool> shutting_down{c.shutting_down};
    bool download_ran = false;
    const LoadContext context{
        .state = m_state,
        .backend = LlamaBackend::acquire(),
        .shutting_down = shutting_down,
        .shelf = shelf(c.ram_gb),
        .download = [&]() -> Result<void> {
            // Records that the download was asked for, then plays its result: a case without
            // downloads fails, otherwise the file is placed and Downloaded announced, which is
            // where the first event of first_use_downloads_then_loads comes from.
            download_ran = true;
            if (!c.downloads) return std::unexpected(AppError::internal("the cloud said no"));
            place(*c.downloads);
            m_state.status->set(status::Downloaded{}, Announce::Yes);
            return {};
        }};
    const Result<void> loaded = load_models(context);
    if (c.error_prefix) {
        ASSERT_FALSE(loaded);
        EXPECT_TRUE(loaded.error().text().starts_with(*c.error_prefix)) << loaded.error().text();
    } else {
        // The streamed part is evaluated only when the expectation fails, so error() is not called
        // on a successful result.
        EXPECT_TRUE(loaded) << loaded.error().display();
    }
    // Each event as listed; an error's message only by its beginning.
    const std::vector<std::string> events = m_announced.events();
    // Fatal on a mismatch, since the loop below indexes c.events by the size of events.
    ASSERT_EQ(events.size(), c.events.size()) << ::testing::PrintToString(events);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_TRUE(events[i].starts_with(c.events[i])) << events[i];
    }
    EXPECT_EQ(download_ran, c.download_ran);
    // Turns an empty slot into nullopt, so that "nothing loaded" and a wrong name are told apart
    // in one comparison.
    auto name_in = [](PipelineSlot& slot) -> std::optional<std::string> {
        if (!slot.pipeline) return std::nullopt;
        return slot.pipeline->model_name;
    };
    EXPECT_EQ(name_in(*m_state.main_slot), c.main);
    EXPECT_EQ(name_in(*m_state.rag_slot), c.rag);
}

const std::string LOADING = R"({"status":"loading"})";
const std::string READY = R"({"status":"ready"})";
const std::string DOWNLOADED = R"({"status":"downloaded"})";

// With 8 GiB the small file fills both slots. With 24 GiB the large file is the main model, and a
// missing rag file leaves that slot empty without failing the load. With 32 GiB and a broken large
// file, the good small one is not used as a substitute: the load fails and both slots stay empty.
// A failed download and a shutdown return their error without a single event, the latter even with
// a usable file on disk.
INSTANTIATE_TEST_SUITE_P(
    Situations, LoadModels,
    ::testing::Values(LoadCase{"small_machine_loads_one_file_twice",
                               8,
                               {SMALL_MODEL_FILE},
                               {},
                               std::nullopt,
                               false,
                               std::nullopt,
                               {LOADING, READY},
                               "logit-q4",
                               "logit-q4",
                               false},
                      LoadCase{"large_machine_without_the_rag_file",
                               24,
                               {LARGE_MODEL_FILE},
                               {},
                               std::nullopt,
                               false,
                               std::nullopt,
                               {LOADING, READY},
                               "logit-4b-q4",
                               std::nullopt,
                               false},
                      LoadCase{"unloadable_main_file",
                               32,
                               {SMALL_MODEL_FILE},
                               {LARGE_MODEL_FILE},
                               std::nullopt,
                               false,
                               "failed to load model: ",
                               {LOADING, R"({"status":"error","message":"failed to load model: )"},
                               std::nullopt,
                               std::nullopt,
                               false},
                      LoadCase{"first_use_downloads_then_loads",
                               8,
                               {},
                               {},
                               SMALL_MODEL_FILE,
                               false,
                               std::nullopt,
                               {DOWNLOADED, LOADING, READY},
                               "logit-q4",
                               "logit-q4",
                               true},
                      LoadCase{"failed_download_is_passed_on",
                               8,
                               {},
                               {},
                               std::nullopt,
                               false,
                               "the cloud said no",
                               {},
                               std::nullopt,
                               std::nullopt,
                               true},
                      LoadCase{"shutting_down",
                               8,
                               {SMALL_MODEL_FILE},
                               {},
                               std::nullopt,
                               true,
                               "App is shutting down",
                               {},
                               std::nullopt,
                               std::nullopt,
                               false}),
    [](const auto& test) { return std::string(test.param.name); });

// A download that ends without a model file on disk: the user is asked to
// fetch the model again, which the answer says by what it lacks.
TEST_F(StateTest, LoadModelsAfterADownloadThatLeftNoFileLacksTheModel) {
    const std::atomic<bool> shutting_down{false};
    // The download reports success but places nothing, so the load has to look at the disk again
    // instead of relying on that result.
    const Result<void> loaded = load_models({.state = m_state,
                                             .backend = LlamaBackend::acquire(),
                                             .shutting_down = shutting_down,
                                             .shelf = shelf(8),
                                             .download = []() -> Result<void> { return {}; }});
    ASSERT_FALSE(loaded);
    const Rejection answer = display_rejection(loaded.error());
    EXPECT_EQ(answer.message, "Internal error: model files not found after download");
    EXPECT_EQ(answer.kind, ErrorKind::Unavailable);
    EXPECT_EQ(answer.record, R"({"what":"local_model"})");
    // The announced message lacks the "Internal error: " prefix, which is added only for the
    // answer.
    EXPECT_EQ(
        m_announced.events(),
        (std::vector<std::string>{
            LOADING, R"({"status":"error","message":"model files not found after download"})"}));
}

TEST_F(StateTest, LoadModelsWhenReadyLoadsNothing) {
    place(SMALL_MODEL_FILE);
    // The slot is left empty on purpose: the status alone makes load_models return early. Had it
    // gone on, the placed file would have filled the slot and LOADING would have been announced.
    m_state.status->set(status::Ready{}, Announce::No);
    const std::atomic<bool> shutting_down{false};
    ASSERT_TRUE(load_models({.state = m_state,
                             .backend = LlamaBackend::acquire(),
                             .shutting_down = shutting_down,
                             .shelf = shelf(8),
                             .download = {}}));
    EXPECT_TRUE(m_announced.events().empty());
    EXPECT_FALSE(m_state.main_slot->pipeline.has_value());
}

}  // namespace
}  // namespace tolvane::local_llm
