// The embedding model's download against the cloud stand-in's model store:
// which file is fetched for a machine, the status and events that follow,
// the refusals, and that a refused or failed file leaves nothing in place.

#include "embedding/probe_download.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "auth/auth_state.hpp"
#include "embedding/commands.hpp"
#include "infra/json/codec.hpp"
#include "infra/runtime.hpp"
#include "model_download/model_store.hpp"
#include "support/command_call.hpp"
#include "support/failure_text.hpp"
#include "support/scoped_env.hpp"

namespace tolvane::embedding {
namespace {

namespace fs = std::filesystem;
using model_download::testing::pattern;
using model_download::testing::sha256_hex;
using tolvane::testing::failure_text;

constexpr std::uint64_t GIB = 1ull << 30;
// The two files are made from different sizes, so comparing bytes shows which one was fetched.
const std::string Q4_BYTES = pattern(200'000);
const std::string Q8_BYTES = pattern(300'000);

// Runs downloads against a local model store and records each announced status as JSON text.
// m_state is declared last: its listener uses m_mutex and m_events, which must be built before it
// and destroyed after it.
class ProbeDownload : public ::testing::Test {
protected:
    ProbeDownload()
        : m_state([this](const EmbeddingStatus& status) {
              const std::lock_guard lock(m_mutex);
              m_events.push_back(json::to_text(status));
          }) {
        // Both files are published with their true digests, so a download succeeds unless a test
        // replaces an entry.
        m_store.put("probe", "probe-4b-q4.gguf", Q4_BYTES, sha256_hex(Q4_BYTES));
        m_store.put("probe", "probe-4b-q8.gguf", Q8_BYTES, sha256_hex(Q8_BYTES));
    }

    // Runs one download as if the machine had ram_gb GiB of memory. The default of 32 lies above
    // the 16 GiB boundary, so tests that pass nothing get the Q8 file.
    KindedResult<void> download(std::uint64_t ram_gb = 32) {
        model_download::DownloadContext transfer = m_store.context();
        EmbeddingDownload run{
            .transfer = transfer,
            .blocking = m_runtime.blocking_executor(),
            .memory =
                [ram_gb] {
                    return memory::SystemMemory{ram_gb * GIB, 0};
                },
            .on_progress =
                [this](std::uint8_t pct) { m_state.status->announce(status::Downloading{pct}); }};
        return download_into_state(m_state, run);
    }
    fs::path folder() const { return embedding_model_dir(m_store.app_dir()); }
    std::vector<std::string> events() {
        // Copies the list under the same lock the listener takes, so a caller never walks it while
        // an event is being added.
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::string stored() const { return json::to_text(m_state.status->get()); }

    model_download::testing::ModelStore m_store;
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 2}};
    std::mutex m_mutex;
    std::vector<std::string> m_events;
    EmbeddingState m_state;
};

TEST_F(ProbeDownload, FetchesOnlyThePreferredFileWithRisingProgress) {
    // The two sizes sit on either side of the boundary: 16 GiB still gets the Q4 file, 17 GiB gets
    // the Q8 file.
    for (const auto& [gib, file, bytes] :
         {std::tuple{16, Q4_FILE, &Q4_BYTES}, std::tuple{17, Q8_FILE, &Q8_BYTES}}) {
        // The first round leaves the status at downloaded, which would answer the second without a
        // transfer. The reset is silent so that it does not show up among the events.
        m_state.status->set(status::Idle{}, Announce::No);
        fs::remove_all(folder());
        ASSERT_TRUE(download(gib)) << gib;
        EXPECT_EQ(tolvane::testing::read_file(folder() / file), *bytes);
        // Exactly one entry means that neither the other model nor a partial file lies beside the
        // fetched one.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
        EXPECT_EQ(stored(), R"({"status":"downloaded"})");
    }
    const std::vector<std::string> seen = events();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), R"({"status":"checking"})");
    EXPECT_EQ(seen.back(), R"({"status":"downloaded"})");
    // The events of both rounds are in one list. Each "checking" sets last back to 0, so the
    // second round may start low again after the first reached 100. Within a round the percentages
    // must strictly rise, which also rules out repeats and an announced 0.
    int last = 0;
    for (const std::string& event : seen) {
        auto parsed = json::parse(event);
        if ((*parsed)["status"] == "checking") last = 0;
        if ((*parsed)["status"] != "downloading") continue;
        const int pct = (*parsed)["pct"];
        EXPECT_GT(pct, last);
        EXPECT_LE(pct, 100);
        last = pct;
    }
    EXPECT_EQ(last, 100);
}

// Each status is set silently before the call. The finished ones answer with success, the busy
// ones with their own text, and in both cases the stored status stays as it was.
TEST_F(ProbeDownload, RunningAndFinishedStatesAreAnsweredWithoutATransfer) {
    struct Case {
        EmbeddingStatus before;
        bool ok;
        std::string_view error;
    };
    const std::vector<Case> cases = {
        {status::Downloaded{}, true, ""},
        {status::Ready{}, true, ""},
        {status::Checking{}, false, "Embedding model download already in progress"},
        {status::Downloading{40}, false, "Embedding model download already in progress"},
        {status::Loading{}, false, "Embedding model is loading into memory"},
    };
    for (const Case& c : cases) {
        m_state.status->set(c.before, Announce::No);
        auto done = download();
        EXPECT_EQ(done.has_value(), c.ok);
        if (!done) {
            EXPECT_EQ(failure_text(done.error()), c.error);
        }
        EXPECT_EQ(stored(), json::to_text(c.before));
    }
    // No event and no request for the model list: these answers come from the stored status alone.
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(m_store.requests("GET", "/v1/models"), 0u);
}

TEST_F(ProbeDownload, AFileAlreadyOnDiskEndsDownloadedWithoutATransfer) {
    // Starting from an error shows that a failed load does not block another download call.
    m_state.status->set(status::Error{"load failed"}, Announce::No);
    fs::create_directories(folder());
    // Four bytes that do not match the published digest are enough: a file already in place is
    // accepted by its name, without asking the store.
    tolvane::testing::write_file(folder() / Q8_FILE, "gguf");
    ASSERT_TRUE(download());
    EXPECT_EQ(events(),
              (std::vector<std::string>{R"({"status":"checking"})", R"({"status":"downloaded"})"}));
    EXPECT_EQ(m_store.requests("GET", "/v1/models"), 0u);
}

TEST_F(ProbeDownload, AFileWhoseDigestDiffersIsNotKeptAndTheErrorIsStored) {
    // The bytes arrive whole but the published digest belongs to other content, so the failure
    // comes from the check and not from the transfer.
    m_store.put("probe", "probe-4b-q8.gguf", Q8_BYTES, sha256_hex("something else"));
    auto failed = download();
    ASSERT_FALSE(failed);
    EXPECT_EQ(stored(),
              json::to_text(EmbeddingStatus{status::Error{failure_text(failed.error())}}));
    EXPECT_FALSE(fs::exists(folder() / Q8_FILE));
    // Nor is its partial file.
    EXPECT_TRUE(!fs::exists(folder()) || fs::is_empty(folder()));
    // The error is announced as well as stored, and both carry the same text.
    EXPECT_EQ(events().back(), stored());
    // From error a new download starts again.
    m_store.put("probe", "probe-4b-q8.gguf", Q8_BYTES, sha256_hex(Q8_BYTES));
    EXPECT_TRUE(download());
}

TEST(ProbeCommands, WithNoAccountTheDownloadFailsWithTheSignInText) {
    tolvane::testing::TempDir home;
    // Points the data folder at a temporary home, so the command does not touch the user's own
    // data.
    tolvane::testing::ScopedEnv data("XDG_DATA_HOME", home.path().string());
    std::vector<std::string> events;
    auto state = std::make_shared<EmbeddingState>(
        [&events](const EmbeddingStatus& status) { events.push_back(json::to_text(status)); });
    Runtime runtime;
    ManagedState managed;
    managed.manage(state);
    managed.manage(std::make_shared<auth::AuthState>(auth::make_auth_config(std::nullopt)));
    // The runtime lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // usual one would delete a local object.
    managed.manage(std::shared_ptr<Runtime>(&runtime, [](Runtime*) {}));

    auto reply = tolvane::testing::call_command(
        tolvane::testing::command_named(command_table(), "probe_download"), "{}", managed);
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, "Not authenticated — cannot download model");
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  R"({"status":"checking"})",
                  R"({"status":"error","message":"Not authenticated — cannot download model"})"}));
    // The failure outlasts its reply: a later status command still answers with the same error.
    auto status = tolvane::testing::call_command(
        tolvane::testing::command_named(command_table(), "probe_status"), "{}", managed);
    EXPECT_EQ(status.text,
              R"({"status":"error","message":"Not authenticated — cannot download model"})");
    // Stopped by hand while managed and the states it holds still exist. At the end of the scope
    // managed would be destroyed before runtime.
    runtime.shutdown(std::chrono::seconds(5));
}

}  // namespace
}  // namespace tolvane::embedding
