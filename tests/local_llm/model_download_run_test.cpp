// The local model download against the cloud stand-in's model store: which
// files are fetched for a machine, one progress scale over both, the status
// that follows, and that a failed or foreign file leaves nothing in place.

#include "local_llm/model_download_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "infra/json/codec.hpp"
#include "infra/runtime.hpp"
#include "local_llm/model_files.hpp"
#include "model_download/model_store.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_llm {
namespace {

namespace fs = std::filesystem;
using model_download::testing::pattern;
using model_download::testing::sha256_hex;

constexpr std::uint64_t GIB = 1ull << 30;
const std::string LARGE = pattern(300'000);
const std::string SMALL = pattern(120'000);

// Each test gets a fresh store, status and event list. Both files are on offer under their true
// digests until a test puts something else, and the two status callbacks write to m_events, so the
// order of stores and announcements can be checked.
class LlmDownload : public ::testing::Test {
protected:
    LlmDownload() {
        m_store.put("logit", "logit-4b-q4.gguf", LARGE, sha256_hex(LARGE));
        m_store.put("logit", "logit-q4.gguf", SMALL, sha256_hex(SMALL));
    }

    // Builds one run over the fixture's state and returns its result. ram_gb decides which files
    // are wanted: 20 asks for the large main file and then the small one, 8 for the small one
    // alone.
    Result<void> download(std::uint64_t ram_gb = 20) {
        model_download::DownloadContext transfer = m_store.context();
        ModelDownloadRun run{
            .transfer = transfer,
            .blocking = m_runtime.blocking_executor(),
            .memory =
                [ram_gb] {
                    return memory::SystemMemory{ram_gb * GIB, ram_gb * GIB / 2};
                },
            .download_lock = m_lock,
            .read_status = [this] { return m_status; },
            .store_status =
                [this](LlmStatus status) {
                    // Storing changes m_status, which read_status hands back to the run;
                    // announcing leaves it alone. The "stored " prefix tells the two apart in the
                    // shared list and keeps stored entries out of percents().
                    m_status = status;
                    m_events.push_back("stored " + json::to_text(status));
                },
            .announce =
                [this](const LlmStatus& status) { m_events.push_back(json::to_text(status)); },
            .shutting_down = [this] { return m_shutting_down; },
        };
        return download_all_models(run);
    }
    fs::path folder() const { return llm_model_dir(m_store.app_dir()); }
    // Lists whatever is in the folder, so a partial file left behind would show up too. A folder
    // that was not created counts as empty, and the names are sorted because directory iteration
    // has no fixed order.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (!fs::exists(folder())) return names;
        for (const auto& entry : fs::directory_iterator(folder())) {
            names.push_back(entry.path().filename().string());
        }
        std::ranges::sort(names);
        return names;
    }
    // Tells a step that was skipped (0) from one that was tried (1), whatever became of the file.
    std::size_t presigns(std::string_view file) const {
        return m_store.requests("GET", "/v1/models/logit/" + std::string(file));
    }
    // The percentages announced, in order.
    std::vector<int> percents() const {
        std::vector<int> out;
        for (const std::string& event : m_events) {
            if (event.starts_with("{\"status\":\"downloading\"")) {
                // The key with its quotes and colon is 6 characters long, so the number starts
                // right after it, and stoi stops at the first character that is no digit:
                // "pct":42} gives 42.
                out.push_back(std::stoi(event.substr(event.find("\"pct\":") + 6)));
            }
        }
        return out;
    }

    model_download::testing::ModelStore m_store;
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 2}};
    std::mutex m_lock;
    LlmStatus m_status{status::Idle{}};
    bool m_shutting_down = false;
    std::vector<std::string> m_events;
};

TEST_F(LlmDownload, ALargeMachineFetchesBothFilesOnOneProgressScale) {
    const auto done = download(20);
    ASSERT_TRUE(done) << done.error().display() << m_store.log();
    EXPECT_EQ(files(), (std::vector<std::string>{"logit-4b-q4.gguf", "logit-q4.gguf"}));
    EXPECT_EQ(testing::read_file(folder() / "logit-4b-q4.gguf"), LARGE);
    EXPECT_EQ(testing::read_file(folder() / "logit-q4.gguf"), SMALL);

    const std::vector<int> pct = percents();
    // Ends the test on a short list, since front() and back() below need an element.
    ASSERT_GE(pct.size(), 3u);
    EXPECT_EQ(pct.front(), 0);
    EXPECT_TRUE(std::ranges::is_sorted(pct));
    // Together with the sort check this means strictly rising: 0, 80, 80, 100 is sorted but fails
    // here.
    EXPECT_EQ(std::adjacent_find(pct.begin(), pct.end()), pct.end()) << "a value repeated";
    // The main file's share is a fixed 80, not its part of the bytes: 300,000 of 420,000 would be
    // about 71.
    EXPECT_TRUE(std::ranges::find(pct, 80) != pct.end());
    EXPECT_EQ(pct.back(), 100);
    // The RAG file's first value is above its start.
    EXPECT_GT(*std::ranges::upper_bound(pct, 80), 80);
    // The store comes after the 100 and is the single one of the run; the percentages before it
    // were announced without touching the stored status.
    EXPECT_EQ(m_events.back(), R"(stored {"status":"downloaded"})");
    EXPECT_EQ(std::ranges::count_if(m_events, [](auto& e) { return e.starts_with("stored"); }), 1);
}

// With 8 GiB the main file is already the small one, which is also the RAG file, so one request
// covers both. The scale then ends at 80, and the status is stored as downloaded all the same.
TEST_F(LlmDownload, ASmallMachineFetchesTheSmallFileOnceAndSkipsTheRagStep) {
    ASSERT_TRUE(download(8)) << m_store.log();
    EXPECT_EQ(files(), (std::vector<std::string>{"logit-q4.gguf"}));
    EXPECT_EQ(presigns("logit-q4.gguf"), 1u);
    EXPECT_EQ(presigns("logit-4b-q4.gguf"), 0u);
    EXPECT_EQ(percents().back(), 80);
    EXPECT_EQ(json::to_text(m_status), R"({"status":"downloaded"})");
}

struct FailureCase {
    const char* name;
    // Arranges the store's fault on the main file.
    void (*arrange)(model_download::testing::ModelStore& store);
    // The message as the status holds it, without the "Internal error: " that display() puts in
    // front.
    const char* error;
};

class MainFileFailure : public LlmDownload, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MainFileFailure, StoresTheErrorLeavesNothingAndSkipsTheRagFile) {
    GetParam().arrange(m_store);
    const auto done = download(20);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().display(), std::string("Internal error: ") + GetParam().error);
    EXPECT_EQ(json::to_text(m_status), json::to_text(LlmStatus{status::Error{GetParam().error}}));
    EXPECT_EQ(files(), std::vector<std::string>{});
    // The small file was on offer with a good digest, so no request for it means the run ended at
    // the main file.
    EXPECT_EQ(presigns("logit-q4.gguf"), 0u);
}

const std::string WRONG_DIGEST = sha256_hex("something else");
// Kept at namespace scope because FailureCase holds a bare pointer to the text, which would dangle
// if it pointed into a temporary. It has to stand after LARGE and WRONG_DIGEST, as such variables
// in one file are initialised in the order of their definitions.
const std::string MISMATCH =
    "SHA-256 " + sha256_hex(LARGE) + " does not match the expected " + WRONG_DIGEST;

INSTANTIATE_TEST_SUITE_P(
    Faults, MainFileFailure,
    ::testing::Values(FailureCase{"DigestMismatch",
                                  [](auto& store) {
                                      // The bytes arrive whole, but the digest on offer belongs to
                                      // another text, so this failure comes after the transfer.
                                      store.put("logit", "logit-4b-q4.gguf", LARGE, WRONG_DIGEST);
                                  },
                                  MISMATCH.c_str()},
                      FailureCase{"TransferRefused",
                                  [](auto& store) {
                                      // The address is handed out and the transfer itself is
                                      // refused. The body is not part of the message.
                                      store.cloud().faults().set("GET",
                                                                 "/r2/logit/logit-4b-q4.gguf",
                                                                 {.status = 404, .body = "{}"});
                                  },
                                  "R2 error 404 Not Found"},
                      FailureCase{"PresignRefused",
                                  [](auto& store) {
                                      // Refused one step earlier, at the request for the address;
                                      // here the body, "down", does end up in the message.
                                      store.cloud().faults().set(
                                          "GET", "/v1/models/logit/logit-4b-q4.gguf",
                                          {.status = 500, .body = "down"});
                                  },
                                  "Server error 500 Internal Server Error: down"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// The main file is enough for success, even though the second one is rejected for its digest and
// not kept. The count of 1 shows that it was tried and not repeated.
TEST_F(LlmDownload, AFailedRagFileStillEndsDownloaded) {
    m_store.put("logit", "logit-q4.gguf", SMALL, WRONG_DIGEST);
    ASSERT_TRUE(download(20)) << m_store.log();
    EXPECT_EQ(files(), (std::vector<std::string>{"logit-4b-q4.gguf"}));
    EXPECT_EQ(json::to_text(m_status), R"({"status":"downloaded"})");
    EXPECT_EQ(presigns("logit-q4.gguf"), 1u);
}

// 20 GiB would ask for the large file, yet the small one on disk is enough to end the run. It
// counts by being there: its text matches neither digest and is left as it was. The stored status
// replaces the earlier error, and no percentage is announced.
TEST_F(LlmDownload, AFileOnDiskEndsTheRunWithoutATransfer) {
    testing::write_file(folder() / "logit-q4.gguf", "already here");
    m_status = status::Error{"the last load failed"};
    ASSERT_TRUE(download(20));
    EXPECT_EQ(m_events, std::vector<std::string>{R"(stored {"status":"downloaded"})"});
    EXPECT_EQ(m_store.requests("GET", "/v1/models/"), 0u);
    EXPECT_EQ(testing::read_file(folder() / "logit-q4.gguf"), "already here");
}

// m_events is not cleared between the calls, so the empty list at the end covers the three fetched
// statuses and the shutdown together. The first three report success, the shutdown an error.
TEST_F(LlmDownload, ANoOpWhenFetchedOrShuttingDown) {
    for (LlmStatus status : {LlmStatus{status::Downloaded{}}, LlmStatus{status::Loading{}},
                             LlmStatus{status::Ready{}}}) {
        m_status = status;
        EXPECT_TRUE(download());
    }
    // Back to a status from which a run would download, so that the refusal is due to the shutdown
    // flag.
    m_status = status::Idle{};
    m_shutting_down = true;
    const auto done = download();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().display(), "Internal error: App is shutting down");
    EXPECT_EQ(json::to_text(m_status), R"({"status":"idle"})");
    EXPECT_EQ(m_events, std::vector<std::string>{});
    EXPECT_EQ(m_store.requests("GET", "/v1/models/"), 0u);
}

}  // namespace
}  // namespace tolvane::local_llm
