// codec_download_models' work against the cloud stand-in's model store: the
// files fetched in order under their own temporary names, the status events,
// the busy refusals, one download at a time, no deletion during a download,
// and the failures that leave the stored files for the next attempt.

#include "local_tts_codec/model_download_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "codec_fixture.hpp"
#include "infra/json/codec.hpp"
#include "local_tts_codec/model_deletion.hpp"
#include "model_download/model_store.hpp"
#include "support/failure_text.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts_codec {
namespace {

// The answer to a refused second download and to a download asked for in a busy status alike.
constexpr std::string_view BUSY_SENTENCE = "codec download already in progress or engine busy";

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using model_download::testing::ModelStore;
using model_download::testing::pattern;
using model_download::testing::sha256_hex;
using testing::CodecFixture;
using ::testing::ElementsAre;
using tolvane::testing::failure_text;
using tolvane::testing::read_file;
using tolvane::testing::write_file;

// Events are compared as exact JSON text, so the order of the keys matters as well as their
// values.
constexpr const char* IDLE = R"({"status":"idle"})";
constexpr const char* CHECKING = R"({"status":"checking"})";
constexpr const char* PCT_0 = R"({"status":"downloading","pct":0})";
constexpr const char* PCT_100 = R"({"status":"downloading","pct":100})";

class CodecDownload : public ::testing::Test {
protected:
    void SetUp() override {
        // The half-precision files are in the store for every test, so a run that leaves them out
        // does so by choice and not because they cannot be had.
        for (const CodecModelFile& file : codec_model_files(Fp16Files::Yes)) {
            m_store.put("codec", file.remote_path, bytes_of(file));
        }
    }
    // The size depends on the length of the name: tokenizer.json has 14 characters and gives 65536
    // + 14 = 65550. Content stored under a name of another length is therefore noticed.
    static std::string bytes_of(const CodecModelFile& file) {
        return pattern(64 * 1024 + file.file_name.size());
    }
    // Builds a new transfer context for each attempt, while state and services are shared. That
    // lets a test call it again after a failure, or from inside a running download.
    KindedResult<void> download() {
        model_download::DownloadContext transfer = m_store.context();
        return download_codec_models(m_codec.state, m_codec.services, transfer);
    }
    // Counts requests for file bodies only; those under /v1/models/ are counted separately where a
    // test needs them.
    std::size_t fetched() const { return m_store.requests("GET", "/r2/codec/"); }

    ModelStore m_store;
    // Uses the store's application folder, so m_store must be declared, and thus built, before it.
    CodecFixture m_codec{m_store.app_dir()};
};

TEST_F(CodecDownload, FetchesEveryFileWithRisingProgress) {
    // Every progress event looks for temporary files in the model folder.
    std::set<std::string> temporaries;
    // Temporary files are gone once the download ends, so they can only be caught while it runs;
    // each progress event is used as the moment to look.
    auto emit_probe = [&] {
        for (const auto& entry : fs::directory_iterator(m_codec.model_dir())) {
            if (entry.path().extension() == ".tmp") temporaries.insert(entry.path().filename());
        }
    };
    // This cell replaces the fixture's own, so it has to write the events to the journal itself
    // for the checks further down. It must be in place before the download starts.
    m_codec.state.status =
        std::make_shared<CodecStatusCell>(status::Idle{}, [&](const CodecTtsStatus& status) {
            m_codec.journal.add("event " + json::to_text(status));
            if (std::holds_alternative<status::Downloading>(status)) emit_probe();
        });

    ASSERT_TRUE(download().has_value()) << m_store.log();

    for (const CodecModelFile& file : codec_model_files(Fp16Files::No)) {
        EXPECT_TRUE(read_file(m_codec.model_dir() / file.file_name) == bytes_of(file))
            << file.file_name;
        // Only the data files must have been seen under a temporary name; for the others the next
        // loop merely limits which names may appear.
        if (file.file_name.ends_with(".onnx_data")) {
            EXPECT_TRUE(temporaries.contains(std::string(file.file_name) + ".tmp"))
                << file.file_name;
        }
    }
    for (const std::string& name : temporaries) {
        EXPECT_TRUE(name.ends_with(".onnx.tmp") || name.ends_with(".onnx_data.tmp") ||
                    name == "tokenizer.json.tmp")
            << name;
    }
    // The CUDA opt-in is not set in this test, so the half-precision model is not wanted even
    // though the store offers it.
    EXPECT_FALSE(fs::exists(m_codec.model_dir() / "language_model_fp16.onnx"));
    EXPECT_EQ(fetched(), 9u);

    const auto events = m_codec.journal.events();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], CHECKING);
    EXPECT_EQ(events[1], PCT_0);
    EXPECT_EQ(events[events.size() - 2], PCT_100);
    EXPECT_EQ(events.back(), IDLE);
    int last = -1;
    // Leaves out the first event, checking, and the last, idle, which carry no percentage.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        // The search text is 5 characters long, so adding 5 lands on the first digit. For
        // "pct":40} the rest is 40}, and stoi stops at the brace.
        const auto pct = std::stoi(events[i].substr(events[i].find("pct\":") + 5));
        // Equal neighbours are allowed: progress may repeat a value but must not go back.
        EXPECT_GE(pct, last) << events[i];
        last = pct;
    }
    EXPECT_TRUE(std::ranges::none_of(fs::directory_iterator(m_codec.model_dir()),
                                     [](auto& e) { return e.path().extension() == ".tmp"; }));
}

TEST_F(CodecDownload, OnlyTheMissingFileIsFetched) {
    m_codec.store_models();
    // An empty file counts as missing, so a name in the folder is not enough to skip a fetch.
    write_file(m_codec.model_dir() / "tokenizer.json", "");
    ASSERT_TRUE(download().has_value()) << m_store.log();

    // The tokenizer's window is 99 to 99: nothing is announced from inside it.
    EXPECT_THAT(m_codec.journal.events(), ElementsAre(CHECKING, PCT_0, PCT_100, IDLE));
    EXPECT_EQ(fetched(), 1u);
    EXPECT_EQ(m_store.requests("GET", "/r2/codec/onnx/tokenizer.json"), 1u);
    EXPECT_THAT(m_codec.journal.lines(), ElementsAre("[codec_tts] codec_download_models started",
                                                     "[codec_tts] download complete"));
}

// The ordinary files are already stored, so the two requests are for the half-precision files
// alone. With both switches on, the presence test must be satisfied afterwards too.
TEST_F(CodecDownload, Fp16FilesComeWithTheOptInAndHalfPrecision) {
    m_codec.store_models();
    m_codec.cuda_planned = true;
    m_codec.fp16_enabled = true;
    ASSERT_TRUE(download().has_value()) << m_store.log();
    EXPECT_EQ(fetched(), 2u);
    EXPECT_TRUE(m_codec.services.models_present());
}

TEST_F(CodecDownload, AllPresentFetchesNothing) {
    m_codec.store_models();
    ASSERT_TRUE(download().has_value());
    EXPECT_THAT(m_codec.journal.events(), ElementsAre(CHECKING, IDLE));
    // A fetch also sends a request under /v1/models/, so a count of zero shows that none was even
    // begun.
    EXPECT_EQ(m_store.requests("GET", "/v1/models/"), 0u);
}

// Ready is a success with nothing to do; the three busy states are refused. In none of them is the
// folder or the store consulted first.
TEST_F(CodecDownload, StatusDecidesBeforeAnything) {
    const struct {
        CodecTtsStatus status;
        bool succeeds;
    } cases[] = {
        {status::Ready{}, true},
        {status::Downloading{40}, false},
        {status::Loading{}, false},
        {Generating{}, false},
    };
    for (const auto& c : cases) {
        // Announce::No keeps this change out of the journal, which has to be empty at the end.
        m_codec.state.status->set(c.status, Announce::No);
        auto result = download();
        EXPECT_EQ(result.has_value(), c.succeeds) << json::to_text(c.status);
        if (!c.succeeds) {
            EXPECT_EQ(failure_text(result.error()), BUSY_SENTENCE);
        }
    }
    // Checked once after all cases: neither the refusals nor the early success may emit an event
    // or write a line, so the status set before the call is not announced over.
    EXPECT_TRUE(m_codec.journal.entries().empty());
    EXPECT_EQ(m_store.requests("GET", "/v1/models/"), 0u);
}

TEST_F(CodecDownload, UnmakeableFolderFailsWithTheFileSystemsText) {
    // A plain file takes the folder's path, so creating the folder fails before the store is asked
    // for anything.
    write_file(m_store.ckpt("codec"), "a file where the folder goes");
    auto result = download();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(failure_text(result.error()), "Not a directory");
    EXPECT_THAT(m_codec.journal.events(),
                ElementsAre(CHECKING, R"({"status":"error","message":"Not a directory"})"));
    EXPECT_EQ(m_store.requests("GET", "/v1/models/"), 0u);
}

// While one download streams, a second download and a deletion are refused;
// the first ends as if alone.
TEST_F(CodecDownload, OneJobOnTheModelFolderAtATime) {
    // Optional so that a hook that never ran is told apart from a hook whose calls were answered;
    // the assertion after the download checks this first.
    std::optional<KindedResult<void>> second;
    std::optional<TextResult<void>> deletion;
    m_store.cloud().faults().set("GET", "/r2/codec/onnx/embed_tokens.onnx",
                                 {.delay = 1ms, .count = 1});
    // The delayed answer makes the first download wait on the store's timer, and the step then
    // makes both calls from inside it, on the same state. No second thread is needed, so the
    // overlap happens on every run.
    m_store.timer().step = [&] {
        second = download();
        deletion = delete_codec_models(m_codec.state, m_codec.services);
    };

    ASSERT_TRUE(download().has_value()) << m_store.log();
    ASSERT_TRUE(second && deletion);
    ASSERT_FALSE(second->has_value());
    EXPECT_EQ(failure_text(second->error()), BUSY_SENTENCE);
    ASSERT_FALSE(deletion->has_value());
    EXPECT_EQ(deletion->error(), DELETE_DURING_DOWNLOAD);
    // The refused deletion must have removed nothing, including files that had already arrived.
    EXPECT_TRUE(m_codec.services.models_present());
    // Nine is the count of a single full download, so the refused one fetched nothing.
    EXPECT_EQ(fetched(), 9u);
    // Once it has ended, the folder is free again.
    EXPECT_TRUE(delete_codec_models(m_codec.state, m_codec.services).has_value());
}

// The fourth file fails; the three before it stay stored.
constexpr const char* FAILING = "onnx/embed_tokens.onnx_data";

struct FailureCase {
    const char* name;
    std::function<void(ModelStore&)> arrange;
    // Only the beginning is compared, because the rest of the message can vary with the files and
    // sizes involved.
    std::string error_begins;
};

// Adds the table's parameter to the download fixture, so every case starts with a new store and an
// empty model folder.
class CodecDownloadFailure : public CodecDownload,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CodecDownloadFailure, StoresTheErrorAndKeepsWhatArrived) {
    GetParam().arrange(m_store);
    auto result = download();
    ASSERT_FALSE(result.has_value());
    const std::string& text = failure_text(result.error());
    EXPECT_TRUE(text.starts_with(GetParam().error_begins)) << text;
    // One text is used in three places: the returned error, the last status event and the last
    // journal line. A change to one of them has to keep the others equal.
    EXPECT_EQ(m_codec.journal.events().back(), json::to_text(CodecTtsStatus{status::Error{text}}));
    EXPECT_EQ(m_codec.journal.lines().back(), "[codec_tts] download failed: " + text);

    const fs::path failed = m_codec.model_dir() / "embed_tokens.onnx_data";
    // The failed file must leave neither its final name, which would pass for a complete model,
    // nor its temporary one.
    EXPECT_FALSE(fs::exists(failed));
    EXPECT_FALSE(fs::exists(failed.string() + ".tmp"));
    EXPECT_TRUE(fs::exists(m_codec.model_dir() / "embed_tokens.onnx"));

    // The next attempt fetches only what is still missing.
    m_store.cloud().faults().clear();
    // Clearing the faults does not undo what DigestMismatch stored, so the file is put again with
    // a digest that matches. Its size differs from the first one, which the next attempt must
    // accept.
    m_store.put("codec", FAILING, pattern(1000), sha256_hex(pattern(1000)));
    const std::size_t before = fetched();
    ASSERT_TRUE(download().has_value()) << m_store.log();
    // Nine files in all, less the three that arrived before the failure, leaves 6. A count of 9
    // would mean that the stored files were fetched again.
    EXPECT_EQ(fetched() - before, 6u);
    EXPECT_EQ(m_codec.journal.events().back(), IDLE);
}

// The cases fail at different stages: the request before the body, the check of the complete body,
// and the transfer itself, once cut short and once with a wrong length. The cleanup and the next
// attempt must come out the same for each.
INSTANTIATE_TEST_SUITE_P(
    Table, CodecDownloadFailure,
    ::testing::Values(FailureCase{"PresignRefused",
                                  [](ModelStore& store) {
                                      store.cloud().faults().set(
                                          "GET", std::string("/v1/models/codec/") + FAILING,
                                          {.status = 404, .body = R"({"e":"gone"})"});
                                  },
                                  R"(Server error 404 Not Found: {"e":"gone"})"},
                      FailureCase{"DigestMismatch",
                                  [](ModelStore& store) {
                                      // No fault is set here: the transfer itself succeeds and
                                      // only the digest check afterwards can reject the file.
                                      store.put("codec", FAILING, pattern(5000),
                                                std::string(64, '0'));
                                  },
                                  "SHA-256 "},
                      FailureCase{"TruncatedBody",
                                  [](ModelStore& store) {
                                      store.cloud().faults().set(
                                          "GET", std::string("/r2/codec/") + FAILING,
                                          {.break_answer = standins::BreakAnswer::TruncateBody});
                                  },
                                  "stream error: "},
                      FailureCase{"WrongLength",
                                  [](ModelStore& store) {
                                      store.cloud().faults().set(
                                          "GET", std::string("/r2/codec/") + FAILING,
                                          {.break_answer = standins::BreakAnswer::WrongLength});
                                  },
                                  "stream error: received "}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace tolvane::local_tts_codec
