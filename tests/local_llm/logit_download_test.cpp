#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auth/auth_state.hpp"
#include "infra/json/codec.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "local_llm/commands.hpp"
#include "local_llm/llm_state.hpp"
#include "local_llm/model_files.hpp"
#include "local_llm/model_variants.hpp"
#include "model_download/model_store.hpp"
#include "support/command_call.hpp"
#include "support/scoped_env.hpp"
#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_llm {
namespace {

namespace fs = std::filesystem;

// The command with its three states; no cloud is configured, so any transfer would fail.
class LogitDownload : public ::testing::Test {
protected:
    LogitDownload() {
        m_state.manage(m_llm);
        m_state.manage(m_auth);
        // The runtime is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; an ordinary one would delete an object it does not own.
        m_state.manage(std::shared_ptr<Runtime>(&m_runtime, [](Runtime*) {}));
    }
    // The body runs before any member is destroyed, so the runtime is shut down while the states
    // its tasks may use still exist.
    ~LogitDownload() override { m_runtime.shutdown(std::chrono::seconds(5)); }

    testing::CommandReply download() {
        return testing::call_command(testing::command_named(command_table(), "logit_download"),
                                     "{}", m_state);
    }
    std::string stored() const { return json::to_text(m_llm->status->get()); }

    testing::TempDir m_home;
    // Sends the application's data directory into m_home, which has to be declared first because
    // its path is read here.
    testing::ScopedEnv m_data{"XDG_DATA_HOME", m_home.path().string()};
    // Declared before m_llm, whose callback appends to it.
    std::vector<std::string> m_events;
    std::shared_ptr<LlmState> m_llm = std::make_shared<LlmState>(
        [this](const LlmStatus& status) { m_events.push_back(json::to_text(status)); });
    std::shared_ptr<auth::AuthState> m_auth =
        std::make_shared<auth::AuthState>(auth::make_auth_config(std::nullopt));
    Runtime m_runtime;
    ManagedState m_state;
};

// A status to start from and the reply it must lead to; answer is the error text when ok is false
// and the JSON result, "null", otherwise.
struct StateCase {
    const char* name;
    LlmStatus before;
    bool ok;
    std::string answer;
};

class LogitDownloadFrom : public LogitDownload, public ::testing::WithParamInterface<StateCase> {};

TEST_P(LogitDownloadFrom, RefusesARunningOneAndSkipsAFinishedOne) {
    m_llm->status->set(GetParam().before, Announce::No);
    // Compared again after the call, to show that neither a refusal nor a skip touches the status;
    // Downloading{40} must still say 40.
    const std::string before = stored();
    const testing::CommandReply reply = download();
    EXPECT_EQ(reply.ok, GetParam().ok);
    EXPECT_EQ(reply.text, GetParam().answer);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(m_events.empty());
}

// Loading is refused with the same words as a running download, while Downloaded and Ready both
// count as finished and succeed at once.
INSTANTIATE_TEST_SUITE_P(States, LogitDownloadFrom,
                         ::testing::Values(StateCase{"downloading", status::Downloading{40}, false,
                                                     "LLM download already in progress"},
                                           StateCase{"loading", status::Loading{}, false,
                                                     "LLM download already in progress"},
                                           StateCase{"downloaded", status::Downloaded{}, true,
                                                     "null"},
                                           StateCase{"ready", status::Ready{}, true, "null"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(LogitDownload, AnErrorWithAModelOnDiskBecomesDownloadedWithoutATransfer) {
    m_llm->status->set(status::Error{"load failed"}, Announce::No);
    const fs::path folder = llm_model_dir(paths::app_data_dir());
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command looks. Four bytes are enough, as the file is found by its name and not loaded.
    std::ofstream(folder / std::string(SMALL_MODEL_FILE)) << "gguf";
    const testing::CommandReply reply = download();
    EXPECT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(stored(), R"({"status":"downloaded"})");
    // A single event: a transfer would have announced its own progress or error, so the error
    // status went straight to downloaded.
    EXPECT_EQ(m_events, std::vector<std::string>{R"({"status":"downloaded"})"});
}

TEST_F(LogitDownload, AFailedTransferAnswersTheDisplayTextAndKindAndStoresTheError) {
    const testing::CommandReply reply = download();
    ASSERT_FALSE(reply.ok);
    // rfind with position 0 tests only the beginning; the cause after the prefix is left open
    // here.
    EXPECT_EQ(reply.text.rfind("Internal error: ", 0), 0U) << reply.text;
    EXPECT_EQ(reply.kind, ErrorKind::Internal);
    EXPECT_EQ(stored().rfind(R"({"status":"error")", 0), 0U) << stored();
}

// The command signed in to the cloud stand-in's model store, whose model
// files are larger than the disk the application directory lies on; the
// transfer of either main file meets the case's fault.
struct DiskCase {
    // The fault the store plays for both main files, with the resulting error text and record. An
    // absent record means that the reply must carry none.
    const char* name;
    standins::Fault fault;
    std::string text;
    std::optional<std::string> record;
};

class LogitDownloadOntoSmallDisk : public ::testing::TestWithParam<DiskCase> {
protected:
    // 1 << 20 is 1048576 bytes; each stored model file is twice that, 2097152, and so can never
    // fit.
    static constexpr std::size_t DISK_BYTES = 1 << 20;

    void SetUp() override {
        // mount gives no disk where the process lacks the right to mount, and the skip here also
        // keeps the test body from running. For this reason m_data and m_store are optionals,
        // filled only past this point.
        if (!m_disk) GTEST_SKIP() << "this process may not mount a file system";
        // Has to be set before app_data_dir is asked for below, or the store would be given a
        // directory outside the small disk.
        m_data.emplace("XDG_DATA_HOME", m_disk->path().string());
        m_store.emplace(paths::app_data_dir());
        // Both main files get the same size and fault, so the result does not depend on which one
        // the command picks.
        for (std::string_view file : {SMALL_MODEL_FILE, LARGE_MODEL_FILE}) {
            m_store->put(MODEL_ID, file, model_download::testing::pattern(2 * DISK_BYTES));
            m_store->cloud().faults().set("GET", "/r2/logit/" + std::string(file),
                                          GetParam().fault);
        }
        m_state.manage(m_llm);
        m_state.manage(m_store->state());
        m_state.manage(m_runtime);
    }

    std::unique_ptr<testing::SmallDisk> m_disk = testing::SmallDisk::mount(DISK_BYTES);
    std::optional<testing::ScopedEnv> m_data;
    std::optional<model_download::testing::ModelStore> m_store;
    // Events are ignored in this fixture; the tests read the stored status instead.
    std::shared_ptr<LlmState> m_llm = std::make_shared<LlmState>([](const LlmStatus&) {});
    std::shared_ptr<Runtime> m_runtime =
        std::make_shared<Runtime>(RuntimeOptions{.async_threads = 1, .blocking_threads = 1});
    ManagedState m_state;
};

// The page tells a full disk by the record beside the internal error, never
// by its words; the stored status keeps the text alone.
TEST_P(LogitDownloadOntoSmallDisk, AnswersTheInternalErrorAndTheCauseOfAFullDisk) {
    const testing::CommandReply reply = testing::call_command(
        testing::command_named(command_table(), "logit_download"), "{}", m_state);
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, "Internal error: " + GetParam().text);
    EXPECT_EQ(reply.kind, ErrorKind::Internal);
    EXPECT_EQ(reply.record, GetParam().record);
    // The expected status is built from the bare text, so the "Internal error: " prefix of the
    // reply must not have been stored with it.
    EXPECT_EQ(json::to_text(m_llm->status->get()),
              json::to_text(LlmStatus{status::Error{GetParam().text}}));
}

// FullDisk sets no fault, so the failure comes from the disk itself while the file is being
// written. FileNotFound fails on the store's 404 answer on the same small disk and must have no
// record, which shows that the record follows the cause and not every failed transfer.
INSTANTIATE_TEST_SUITE_P(Faults, LogitDownloadOntoSmallDisk,
                         ::testing::Values(DiskCase{"FullDisk",
                                                    {},
                                                    "No space left on device (os error 28)",
                                                    std::string(Rejection::FULL_DISK_RECORD)},
                                           DiskCase{"FileNotFound",
                                                    {.status = 404, .body = "{}"},
                                                    "R2 error 404 Not Found",
                                                    std::nullopt}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::local_llm
