/*
 * Takes an EmbeddingState through the start-up check, loading on demand, unloading and shutdown
 * without a real model. Placeholder files stand on disk, and a fake loader returns an object that
 * remembers which file it was given. Announced statuses collect in a list while the stored status
 * is read separately, so a silent change can be told from an announced one. The model sits in a
 * slot with its own mutex, which loading, unloading and users of the model share.
 */
#include "embedding/embedding_state.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "embedding/load_on_demand.hpp"
#include "embedding/model_files.hpp"
#include "embedding/startup_status.hpp"
#include "infra/json/codec.hpp"
#include "infra/runtime.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::embedding {
namespace {

namespace fs = std::filesystem;
// Held in 64 bits, so that products such as 64 * GIB, which is 2 to the 36th, fit.
constexpr std::uint64_t GIB = std::uint64_t{1} << 30;

// Keeps the path so that a test can tell which of two files was chosen. The one-element vector
// agrees with n_embd.
class NamedModel final : public Embedder {
public:
    explicit NamedModel(fs::path file) : file(std::move(file)) {}
    TextResult<std::vector<float>> embed(std::string_view, bool) override { return {{1.0f}}; }
    std::size_t n_embd() const override { return 1; }
    fs::path file;
};

// The state with every "probe:status" it announces, a model folder, and a
// loader that counts its loads and can be told to fail or throw.
class Engine : public ::testing::Test {
protected:
    // The callback uses m_mutex and m_events, which are declared before m_state and so exist
    // before it and outlive it.
    Engine()
        : m_state([this](const EmbeddingStatus& status) {
              // Statuses can be announced from threads other than the test's own.
              const std::lock_guard lock(m_mutex);
              m_events.push_back(json::to_text(status));
          }) {}

    // The memory size is made up by the caller, so the choice of file does not depend on the
    // machine running the tests. The executor is borrowed from m_runtime, so a shelf must not
    // outlive the fixture.
    local_llm::ModelShelf shelf(std::uint64_t ram_gb = 32) {
        return {m_dir / "ckpt/probe",
                [ram_gb] {
                    return memory::SystemMemory{ram_gb * GIB, 0};
                },
                &m_runtime.blocking_executor()};
    }
    EmbeddingLoader loader(std::uint64_t ram_gb = 32) {
        return {shelf(ram_gb),
                [this](const fs::path& file) -> TextResult<std::unique_ptr<Embedder>> {
                    // Counted before either failure, so m_loads is the number of attempts, not of
                    // successes.
                    ++m_loads;
                    if (m_throw) throw std::runtime_error("the loader broke");
                    if (m_fail)
                        return std::unexpected<std::string>("failed to load embedding model: bad");
                    return std::make_unique<NamedModel>(file);
                }};
    }
    // Only the file's presence and name matter here, since the fake loader never opens it. The
    // folder does not exist until the first call.
    void place(std::string_view file) {
        fs::create_directories(m_dir / "ckpt/probe");
        std::ofstream(m_dir / "ckpt/probe" / file) << "gguf";
    }
    std::vector<std::string> events() {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::string stored() const { return json::to_text(m_state.status->get()); }
    // An empty slot gives an empty path: dynamic_cast of a null pointer is null.
    fs::path loaded_file() {
        const std::lock_guard lock(m_state.model->mutex);
        auto* model = dynamic_cast<NamedModel*>(m_state.model->model.get());
        return model ? model->file : fs::path();
    }

    // Declared first and so destroyed last, after the state and the folder.
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 2}};
    tolvane::testing::TempDir m_dir;
    std::mutex m_mutex;
    std::vector<std::string> m_events;
    EmbeddingState m_state;
    // Atomic because the loader can run on another thread than the one that reads the count.
    std::atomic<int> m_loads{0};
    bool m_fail = false;
    bool m_throw = false;
};

TEST(ModelFiles, TheEightBitFileNeedsSeventeenGibibytes) {
    const std::vector<std::pair<std::uint64_t, std::string_view>> cases = {
        {8, Q4_FILE}, {16, Q4_FILE}, {17, Q8_FILE}, {64, Q8_FILE}};
    for (const auto& [gib, file] : cases) {
        // The five extra bytes rule out rounding up: 16 GiB and 5 bytes still picks the smaller
        // file, and 17 GiB and 5 bytes the larger.
        EXPECT_EQ(preferred_model_file([gib] {
                      return memory::SystemMemory{gib * GIB + 5, 0};
                  }),
                  file)
            << gib;
    }
    EXPECT_EQ(model_file_in("/m", Q4_FILE), (ModelFile{"/m/probe-4b-q4.gguf", "probe-4b-q4"}));
    EXPECT_EQ(embedding_model_dir("/app"), fs::path("/app/ckpt/probe"));
}

TEST_F(Engine, TheStartUpCheckAnnouncesWhatItFoundAndLoadsNothing) {
    // get() waits for the check to finish, so both events are in the list when it is read.
    init_status(m_state, shelf()).get();
    EXPECT_EQ(events(),
              (std::vector<std::string>{R"({"status":"checking"})", R"({"status":"idle"})"}));
    place(Q4_FILE);  // only the file this machine does not prefer
    init_status(m_state, shelf()).get();
    EXPECT_EQ(stored(), R"({"status":"downloaded"})");
    EXPECT_EQ(m_loads, 0);
}

TEST_F(Engine, LoadingPrefersTheFileTheMachineSuitsAndLoadsOnce) {
    place(Q4_FILE);
    place(Q8_FILE);
    // With 32 GB the eight-bit file is preferred although both are present.
    ASSERT_TRUE(ensure_loaded(m_state, loader(32)));
    EXPECT_EQ(loaded_file().filename(), Q8_FILE);
    EXPECT_EQ(events(),
              (std::vector<std::string>{R"({"status":"loading"})", R"({"status":"ready"})"}));
    // The status is ready by now, so this call returns without running the loader.
    ASSERT_TRUE(ensure_loaded(m_state, loader(32)));
    EXPECT_EQ(m_loads, 1);
}

TEST_F(Engine, OnlyTheOtherFileOnDiskIsLoadedToo) {
    place(Q8_FILE);
    // A machine of 16 GB prefers the Q4 file, but a file already on disk is used rather than
    // refused.
    ASSERT_TRUE(ensure_loaded(m_state, loader(16)));
    EXPECT_EQ(loaded_file().filename(), Q8_FILE);
}

TEST_F(Engine, TwoCallersAtOnceShareOneLoad) {
    place(Q4_FILE);
    const EmbeddingLoader both = loader(16);
    // launch::async forces real threads. Whichever caller comes second either waits for the first
    // or finds the model ready, so the count is one in both orders.
    auto first = std::async(std::launch::async, [&] { return ensure_loaded(m_state, both); });
    auto second = std::async(std::launch::async, [&] { return ensure_loaded(m_state, both); });
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_EQ(m_loads, 1);
}

TEST_F(Engine, RefusalsLeaveTheStatusAndTheEventsAlone) {
    struct Case {
        EmbeddingStatus before;
        bool shutting_down;
        std::string_view error;
    };
    // No file is placed, so a stored Downloaded is refused just like Idle: what is on disk
    // decides. The last case shows that shutting down is reported ahead of the missing file.
    const std::vector<Case> cases = {
        {status::Idle{}, false,
         "Embedding model not downloaded. Download it from Settings > Models."},
        {status::Downloaded{}, false,
         "Embedding model not downloaded. Download it from Settings > Models."},
        {status::Checking{}, false, "Embedding model download in progress"},
        {status::Idle{}, true, "App is shutting down"},
    };
    // The state shares this flag, so storing a new value in the loop is enough to change what it
    // sees.
    auto flag = std::make_shared<std::atomic<bool>>(false);
    m_state.shutting_down = flag;
    for (const Case& c : cases) {
        // Set without announcing, so that the list checked after the loop would hold only events
        // from ensure_loaded.
        m_state.status->set(c.before, Announce::No);
        flag->store(c.shutting_down);
        auto refused = ensure_loaded(m_state, loader());
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), c.error);
        EXPECT_EQ(stored(), json::to_text(c.before));
    }
    EXPECT_TRUE(events().empty());
    // Ready answers at once, also while shutting down and with the slot emptied.
    m_state.status->set(status::Ready{}, Announce::No);
    // The flag is still true from the last case, and nothing was ever loaded.
    EXPECT_TRUE(ensure_loaded(m_state, loader()));
}

TEST_F(Engine, AFailedLoadIsStoredAndTriedAgainNextTime) {
    place(Q8_FILE);
    m_fail = true;
    auto failed = ensure_loaded(m_state, loader());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "failed to load embedding model: bad");
    EXPECT_EQ(stored(), R"({"status":"error","message":"failed to load embedding model: bad"})");

    m_fail = false;
    // An exception in the loader reaches the caller as an error value, not as a throw, and is
    // stored like any other failure.
    m_throw = true;
    auto broke = ensure_loaded(m_state, loader());
    ASSERT_FALSE(broke);
    EXPECT_TRUE(broke.error().starts_with("blocking task panicked: ")) << broke.error();
    EXPECT_EQ(stored(), json::to_text(EmbeddingStatus{status::Error{broke.error()}}));

    m_throw = false;
    ASSERT_TRUE(ensure_loaded(m_state, loader()));
    // One refused, one thrown and one successful attempt: a stored error does not block the next
    // try.
    EXPECT_EQ(m_loads, 3);
    EXPECT_EQ(stored(), R"({"status":"ready"})");
}

TEST_F(Engine, AnUnloadLeavesDownloadedSilentlyAndTheNextUseReloads) {
    place(Q8_FILE);
    ASSERT_TRUE(ensure_loaded(m_state, loader()));
    // Loading and ready have been announced by now; the unload must not add to them.
    const std::size_t announced = events().size();
    unload_for_memory(m_state);
    EXPECT_EQ(stored(), R"({"status":"downloaded"})");
    EXPECT_EQ(events().size(), announced);
    // The temporary returned by hold_model gives up its lock at the end of the statement. Kept in
    // a variable, it would block the reload below.
    EXPECT_EQ(hold_model(*m_state.model).model, nullptr);

    ASSERT_TRUE(ensure_loaded(m_state, loader()));
    EXPECT_EQ(m_loads, 2);
    EXPECT_EQ(events().back(), R"({"status":"ready"})");
}

TEST_F(Engine, TheShutdownReleaseDropsTheModelAndKeepsTheStatus) {
    place(Q8_FILE);
    ASSERT_TRUE(ensure_loaded(m_state, loader()));
    auto flag = std::make_shared<std::atomic<bool>>(true);
    m_state.shutting_down = flag;
    release_for_shutdown(m_state);
    EXPECT_EQ(hold_model(*m_state.model).model, nullptr);
    EXPECT_EQ(stored(), R"({"status":"ready"})");
    // Ready still answers at once; the caller then finds the slot empty.
    EXPECT_TRUE(ensure_loaded(m_state, loader()));
    // The file is still on disk, so only the shutdown flag can cause this refusal.
    m_state.status->set(status::Downloaded{}, Announce::No);
    EXPECT_EQ(ensure_loaded(m_state, loader()).error(), "App is shutting down");
}

TEST_F(Engine, AnUnloadWaitsForWorkThatHoldsTheModel) {
    place(Q8_FILE);
    ASSERT_TRUE(ensure_loaded(m_state, loader()));
    HeldModel held = hold_model(*m_state.model);
    ASSERT_NE(held.model, nullptr);
    auto unloading = std::async(std::launch::async, [this] { unload_for_memory(m_state); });
    // The unload cannot finish while this thread holds the lock. A slow machine does not upset the
    // check, since a late start also ends in a timeout.
    EXPECT_EQ(unloading.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Must come before get(), or the two threads would wait for each other forever.
    held.lock.unlock();
    unloading.get();
    EXPECT_EQ(hold_model(*m_state.model).model, nullptr);
}

}  // namespace
}  // namespace tolvane::embedding
