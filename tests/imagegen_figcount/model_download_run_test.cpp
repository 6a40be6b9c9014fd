// The detector download against the cloud stand-in's model store, serving
// this test's own small files under their pinned digests: the progress
// events, the switch turned on only after both files verified, a wrong file
// never placed, and one run at a time.

#include "imagegen_figcount/model_download_run.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "auth/token_store.hpp"
#include "comfy_client/settings_store.hpp"
#include "imagegen_figcount/gate_switch.hpp"
#include "imagegen_figcount/model_files.hpp"
#include "imagegen_figcount/status.hpp"
#include "infra/runtime.hpp"
#include "model_download/model_store.hpp"
#include "support/failure_text.hpp"
#include "support/temp_dir.hpp"
#include "test_models.hpp"

namespace tolvane::imagegen::figcount {
namespace {

namespace fs = std::filesystem;
using testing::TestModels;
using tolvane::testing::failure_text;
using tolvane::testing::read_file;

// The pinned size of both files together, which is what the percentages and byte counts of the
// events are measured against.
constexpr std::uint64_t TOTAL = TestModels::FIRST_SIZE + TestModels::SECOND_SIZE;

class ModelDownload : public ::testing::Test {
protected:
    // Each test starts with a store that serves both files correctly; a test that needs a bad file
    // replaces one afterwards with serve() or through the store itself.
    void SetUp() override {
        serve("fasterrcnn_v2.onnx", m_models.first);
        serve("maskrcnn_v2.onnx", m_models.second);
    }
    void serve(std::string_view file, std::string_view bytes) {
        m_store.put("artscore", "onnx/" + std::string(file), bytes);
    }
    // Runs the download on the calling thread's time and returns its final status. It verifies
    // against the test's own table, so the small generated files count as the pinned ones.
    KindedResult<FigcountStatus> download(const ProgressSink& sink) {
        model_download::DownloadContext context = m_store.context();
        return download_models(context, m_runtime.blocking_executor(), sink, m_models.table);
    }
    // Records each event under the mutex, since the sink may be called from another thread than
    // the test's. The tests read m_events after the run has returned.
    KindedResult<FigcountStatus> download() {
        return download([this](const FigcountDownloadProgress& progress) {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(progress);
        });
    }
    fs::path model(std::string_view file) const { return models_dir(m_store.app_dir()) / file; }
    // Nothing but the placed files: no staging or temporary name is left.
    std::vector<std::string> folder() const {
        std::vector<std::string> names;
        // A run refused early may not have created the folder, and directory_iterator would throw
        // on a missing one, so this reads as an empty folder.
        if (!fs::exists(models_dir(m_store.app_dir()))) return names;
        for (const auto& entry : fs::directory_iterator(models_dir(m_store.app_dir()))) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order; sorting lets the tests compare against a plain
        // list.
        std::ranges::sort(names);
        return names;
    }

    TestModels m_models;
    model_download::testing::ModelStore m_store;
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 2}};
    std::mutex m_mutex;
    std::vector<FigcountDownloadProgress> m_events;
};

TEST_F(ModelDownload, PlacesBothFilesAndThenTurnsTheSwitchOn) {
    const auto status = download();
    ASSERT_TRUE(status.has_value()) << failure_text(status.error()) << m_store.log();
    EXPECT_TRUE(status->installed);
    EXPECT_TRUE(status->enabled);
    EXPECT_EQ(status->bytes_total, TOTAL);
    // Compared inside EXPECT_TRUE, so a mismatch does not print the whole content of both files.
    EXPECT_TRUE(read_file(model("fasterrcnn_v2.onnx")) == m_models.first);
    EXPECT_TRUE(read_file(model("maskrcnn_v2.onnx")) == m_models.second);
    EXPECT_EQ(folder(), (std::vector<std::string>{"fasterrcnn_v2.onnx", "maskrcnn_v2.onnx"}));
    // Exactly one request per file: a second one would mean a file was asked for twice in a run
    // that went well.
    EXPECT_EQ(m_store.requests("GET", "/v1/models/artscore/onnx/fasterrcnn_v2.onnx"), 1u);
    EXPECT_EQ(m_store.requests("GET", "/v1/models/artscore/onnx/maskrcnn_v2.onnx"), 1u);
}

// A build given no detector pins offers nothing to verify against: the download is refused
// before any request, with the sentence the status shows, and the switch stays off.
TEST_F(ModelDownload, ATableWithoutPinsIsRefusedBeforeAnyRequest) {
    const std::array<tolvane::figcount::Model, 2> unpinned{
        {{"fasterrcnn_v2.onnx", 0, ""}, {"maskrcnn_v2.onnx", 0, ""}}};
    model_download::DownloadContext context = m_store.context();
    const auto status = download_models(
        context, m_runtime.blocking_executor(), [](const auto&) {}, unpinned);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(failure_text(status.error()), UNAVAILABLE_TEXT);
    // The path is matched as a prefix: the one-run test counts both model requests under
    // "/v1/models/". A bare "/" therefore covers each GET the store received.
    EXPECT_EQ(m_store.requests("GET", "/"), 0u);
    EXPECT_EQ(folder(), std::vector<std::string>{});
    EXPECT_FALSE(gate_switch(m_store.app_dir()));
}

// Each file's range is its share of the pinned total: 0–75 and 75–100 here.
TEST_F(ModelDownload, ProgressRisesThroughEachFilesShare) {
    ASSERT_TRUE(download().has_value()) << m_store.log();
    // The least there can be is a start and an end event for each of the two files.
    ASSERT_GE(m_events.size(), 4u);

    const FigcountDownloadProgress& first = m_events.front();
    EXPECT_EQ(first.file, "fasterrcnn_v2.onnx");
    EXPECT_EQ(first.file_index, 1u);
    EXPECT_EQ(first.file_count, 2u);
    EXPECT_EQ(first.percent, 0);
    EXPECT_EQ(first.downloaded_bytes, 0u);
    EXPECT_EQ(first.total_bytes, TOTAL);

    // Finds where the second file begins and so splits the list into the two ranges checked below.
    const auto second_start =
        std::ranges::find_if(m_events, [](const auto& event) { return event.file_index == 2; });
    ASSERT_NE(second_start, m_events.end());
    EXPECT_EQ(second_start->file, "maskrcnn_v2.onnx");
    EXPECT_EQ(second_start->percent, 75);
    EXPECT_EQ(second_start->downloaded_bytes, 300000u);
    // The first file's last event has already reached 75, so the bar neither jumps nor falls back
    // when the second file starts.
    EXPECT_EQ(std::prev(second_start)->percent, 75);
    // With the check after it, this shows that the files are fetched one after the other and their
    // events do not interleave.
    EXPECT_TRUE(std::all_of(m_events.begin(), second_start,
                            [](const auto& event) { return event.file_index == 1; }));
    EXPECT_TRUE(std::all_of(second_start, m_events.end(),
                            [](const auto& event) { return event.file_index == 2; }));

    EXPECT_EQ(m_events.back().percent, 100);
    EXPECT_EQ(m_events.back().downloaded_bytes, TOTAL);
    for (std::size_t i = 1; i < m_events.size(); ++i) {
        EXPECT_GE(m_events[i].percent, m_events[i - 1].percent) << i;
        // The byte count follows from the whole percent and not from the bytes received so far: 75
        // percent of a 400000-byte total is reported as 300000. It therefore moves in steps of one
        // percent, and 100 percent gives the total exactly.
        EXPECT_EQ(m_events[i].downloaded_bytes, m_events[i].percent * TOTAL / 100) << i;
    }
}

// A case spoils the store in arrange, before the run starts, and then names the exact error and
// the files that may remain.
struct FailureCase {
    const char* name;
    std::function<void(model_download::testing::ModelStore& store, const TestModels& models)>
        arrange;
    std::string error;
    // What the model folder holds afterwards.
    std::vector<std::string> folder;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

// Combines the download fixture with the case parameter, so each case gets its own store and an
// empty model folder.
class DownloadFailure : public ModelDownload, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailure, LeavesOnlyVerifiedFilesAndTheSwitchOff) {
    GetParam().arrange(m_store, m_models);
    const auto status = download();
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(failure_text(status.error()), GetParam().error);
    // A file verified before the failure stays, so a bad second file leaves the first in place,
    // while a bad first file leaves nothing because the run stops there.
    EXPECT_EQ(folder(), GetParam().folder);
    // The switch is written after both files are verified, so one good file is not enough to turn
    // it on.
    EXPECT_FALSE(gate_switch(m_store.app_dir()));
    // The folder exists and the first file's start was reported before anything failed.
    EXPECT_TRUE(fs::is_directory(models_dir(m_store.app_dir())));
    ASSERT_FALSE(m_events.empty());
    EXPECT_EQ(m_events.front().file_index, 1u);
    EXPECT_EQ(m_events.front().percent, 0);
}

// The same length as the pinned file, so only the digest can tell.
std::string foreign(std::size_t size) {
    return std::string(size, 'q');
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DownloadFailure,
    ::testing::Values(
        FailureCase{"FirstFileForeign",
                    [](auto& store, const TestModels&) {
                        // Replaces what SetUp stored under this key with other bytes of the pinned
                        // length, so a size check alone would let them through.
                        store.put("artscore", "onnx/fasterrcnn_v2.onnx",
                                  foreign(TestModels::FIRST_SIZE));
                    },
                    "fasterrcnn_v2.onnx failed its SHA-256 check — the download was discarded. "
                    "Try again.",
                    {}},
        FailureCase{"SecondFileForeign",
                    [](auto& store, const TestModels&) {
                        store.put("artscore", "onnx/maskrcnn_v2.onnx",
                                  foreign(TestModels::SECOND_SIZE));
                    },
                    "maskrcnn_v2.onnx failed its SHA-256 check — the download was discarded. "
                    "Try again.",
                    {"fasterrcnn_v2.onnx"}},
        FailureCase{"SecondFileNotServed",
                    [](auto& store, const TestModels&) {
                        // The fault sits on the /r2/ path that delivers the file, not on the
                        // /v1/models/ request that comes before it, which is why the error speaks
                        // of R2.
                        store.cloud().faults().set("GET", "/r2/artscore/onnx/maskrcnn_v2.onnx",
                                                   {.status = 404, .body = "{}"});
                    },
                    "R2 error 404 Not Found",
                    {"fasterrcnn_v2.onnx"}},
        FailureCase{"SignedOut",
                    [](auto& store, const TestModels&) {
                        // An ASSERT in this lambda returns from the lambda and not from the test.
                        // The missing sign-in is noticed only after the folder exists and the
                        // first event is out, as the checks in the test body require.
                        ASSERT_TRUE(auth::remove_stored_tokens(store.app_dir()).has_value());
                    },
                    "Not authenticated — cannot download model",
                    {}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// A file is renamed into place only after its digest matched, so a foreign
// download never replaces an installed file, not even for a moment.
TEST_F(ModelDownload, AForeignFileNeverReplacesAnInstalledOne) {
    // Puts both correct files in place by hand, as an earlier successful run would have left them.
    tolvane::testing::write_file(model("fasterrcnn_v2.onnx"), m_models.first);
    tolvane::testing::write_file(model("maskrcnn_v2.onnx"), m_models.second);
    serve("fasterrcnn_v2.onnx", foreign(TestModels::FIRST_SIZE));

    // The run fails although a correct first file is installed, so an installed file is downloaded
    // again and not skipped.
    const auto status = download();
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(failure_text(status.error()),
              "fasterrcnn_v2.onnx failed its SHA-256 check — the download was discarded. Try "
              "again.");
    EXPECT_TRUE(read_file(model("fasterrcnn_v2.onnx")) == m_models.first);
    EXPECT_EQ(folder(), (std::vector<std::string>{"fasterrcnn_v2.onnx", "maskrcnn_v2.onnx"}));
    // The run stops at the first bad file, so the second is never fetched.
    EXPECT_EQ(m_store.requests("GET", "/r2/artscore/onnx/maskrcnn_v2.onnx"), 0u);
}

TEST_F(ModelDownload, AFailedRunLeavesTheStatusOfWhatLanded) {
    serve("maskrcnn_v2.onnx", foreign(TestModels::SECOND_SIZE));
    ASSERT_FALSE(download().has_value());
    const FigcountStatus status = current_status(m_store.app_dir(), m_models.table);
    // Installed needs both files, while the byte total counts just what is there, here the first
    // file.
    EXPECT_FALSE(status.installed);
    EXPECT_EQ(status.bytes_total, TestModels::FIRST_SIZE);

    // The run's mark went with it: once the store serves the right file, a new run goes ahead.
    serve("maskrcnn_v2.onnx", m_models.second);
    // Runs in the same app folder, with the first file still there from the failed run, and must
    // end fully installed.
    const auto again = download();
    ASSERT_TRUE(again.has_value()) << failure_text(again.error());
    EXPECT_TRUE(again->installed);
    EXPECT_TRUE(again->enabled);
}

TEST_F(ModelDownload, AnOnSwitchIsNotWrittenAgain) {
    // Storing the switch first creates the settings file, so there is an inode to compare with
    // after the run.
    ASSERT_TRUE(store_gate_switch(m_store.app_dir(), true).has_value());
    const fs::path settings = m_store.app_dir() / "comfy_settings.json";
    struct stat before {};
    ASSERT_EQ(::stat(settings.c_str(), &before), 0);

    ASSERT_TRUE(download().has_value()) << m_store.log();
    struct stat after {};
    ASSERT_EQ(::stat(settings.c_str(), &after), 0);
    // Every save renames a new file over the old one, so the same inode means no save.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(ModelDownload, TheSwitchKeepsTheOtherSettings) {
    comfy::ComfySettings settings = comfy::fresh_install_settings();
    // An override that has nothing to do with the switch; it would vanish if the run saved fresh
    // settings instead of changing the stored ones.
    settings.workflow_overrides["wf"] = {.final_steps = 28};
    ASSERT_TRUE(comfy::save_settings(m_store.app_dir(), settings).has_value());
    ASSERT_TRUE(download().has_value()) << m_store.log();
    const comfy::ComfySettings stored = comfy::load_settings(m_store.app_dir());
    EXPECT_TRUE(stored.figcount_enabled);
    EXPECT_EQ(stored.workflow_overrides.at("wf").final_steps, 28);
}

// The first run is held at its first event; every run started meanwhile is
// refused at once and leaves the running one alone.
TEST_F(ModelDownload, OneRunAtATime) {
    // The two promises work in opposite directions: holding tells the test that the run has
    // reached its first event, and release lets that run go on.
    std::promise<void> holding;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool first_event = true;
    std::future<KindedResult<FigcountStatus>> running = std::async(std::launch::async, [&] {
        return download([&](const FigcountDownloadProgress& progress) {
            // std::exchange returns the old value and sets false in one step, so the run stops at
            // its first event and passes straight through the later ones.
            if (std::exchange(first_event, false)) {
                holding.set_value();
                released.wait();
            }
            m_events.push_back(progress);
        });
    });
    // The other runs may start only once this one is known to be under way; otherwise one of them
    // could become the running download itself.
    holding.get_future().wait();

    // Two attempts, because a refused run must not clear the mark of the run in progress. If the
    // first refusal did, the second attempt would get through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto refused = download();
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(failure_text(refused.error()),
                  "A figure-count model download is already in progress.");
    }
    // The held event is reported before the first model request, so no request has gone out yet,
    // and the refused runs sent none either.
    EXPECT_EQ(m_store.requests("GET", "/v1/models/"), 0u);
    release.set_value();

    const auto finished = running.get();
    ASSERT_TRUE(finished.has_value()) << failure_text(finished.error());
    EXPECT_TRUE(finished->installed);
    EXPECT_EQ(m_events.back().percent, 100);
    // One request for each of the two files, all from the first run.
    EXPECT_EQ(m_store.requests("GET", "/v1/models/"), 2u);

    // A successful run also gives up its mark, so the next download is accepted.
    ASSERT_TRUE(download().has_value());
}

}  // namespace
}  // namespace tolvane::imagegen::figcount
