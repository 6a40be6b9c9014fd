// download_model_file against the cloud stand-in: the folders it creates, an
// event after every piece, failures that leave neither the destination nor a
// partial ".tmp" file (the next attempt starts over), and the destinations it
// refuses because they leave the ckpt folder.

#include "model_download/single_file_download.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "auth/token_store.hpp"
#include "command/command.hpp"
#include "infra/json/codec.hpp"
#include "infra/managed_state.hpp"
#include "model_download/commands.hpp"
#include "model_store.hpp"
#include "support/command_call.hpp"
#include "support/failure_text.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::model_download {
namespace {

namespace fs = std::filesystem;
using standins::BreakAnswer;
using testing::lacked;
using testing::ModelStore;
using testing::pattern;
using testing::sha256_hex;
using tolvane::testing::failure_text;
using tolvane::testing::read_file;

constexpr std::size_t FILE_SIZE = 2 * 1024 * 1024 + 7;

TEST(WholePercent, TruncatesTheDoubleQuotient) {
    const struct {
        std::uint64_t downloaded;
        std::uint64_t total;
        int expected;
    } cases[] = {
        {300, 1000, 30},
        {600, 1000, 60},
        {1000, 1000, 100},
        // 0.29 × 100 is just under 29 in double precision.
        {290, 1000, 28},
        {5, 0, 0},
        {1500, 1000, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(whole_percent(c.downloaded, c.total), c.expected) << c.downloaded;
    }
}

class SingleFileDownload : public ::testing::Test {
protected:
    void SetUp() override { m_store.put("probe", "gguf/probe-4b-q8.gguf", m_bytes); }

    KindedResult<void> download(const fs::path& dest) {
        DownloadContext context = m_store.context();
        return download_single_model_file(
            context, "probe", "gguf/probe-4b-q8.gguf", dest.string(),
            [this](const ModelDownloadProgress& progress) { m_events.push_back(progress); });
    }

    ModelStore m_store;
    std::string m_bytes = pattern(FILE_SIZE);
    std::vector<ModelDownloadProgress> m_events;
};

TEST_F(SingleFileDownload, CreatesTheFoldersAndReportsEveryPiece) {
    const fs::path dest = m_store.ckpt("data/models/m.bin");
    ASSERT_TRUE(download(dest).has_value()) << m_store.log();

    EXPECT_TRUE(read_file(dest) == m_bytes);
    EXPECT_FALSE(fs::exists(m_store.ckpt("data/models/m.bin.tmp")));
    ASSERT_GT(m_events.size(), 1u);
    std::uint64_t previous = 0;
    for (const ModelDownloadProgress& event : m_events) {
        EXPECT_EQ(event.model_id, "probe");
        EXPECT_EQ(event.file_path, "gguf/probe-4b-q8.gguf");
        EXPECT_EQ(event.total, FILE_SIZE);
        EXPECT_GT(event.downloaded, previous);
        EXPECT_EQ(event.percent, whole_percent(event.downloaded, FILE_SIZE));
        previous = event.downloaded;
    }
    EXPECT_EQ(m_events.back().downloaded, FILE_SIZE);
    EXPECT_EQ(m_events.back().percent, 100);
    EXPECT_FALSE(m_store.any_authorization("/r2/"));
    EXPECT_TRUE(m_store.any_authorization("/v1/models/"));
}

struct FailureCase {
    const char* name;
    const char* route;  // "presign" or "file"
    standins::Fault fault;
    std::optional<std::string> sha256;
    std::string error_begins;
    std::string lacking;  // what the answer says the machine lacks
};

class SingleFileFailure : public SingleFileDownload,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SingleFileFailure, NothingAtTheDestination) {
    const FailureCase& c = GetParam();
    if (c.sha256) m_store.put("probe", "gguf/probe-4b-q8.gguf", m_bytes, *c.sha256);
    m_store.cloud().faults().set("GET",
                                 std::string(c.route) == "file"
                                     ? "/r2/probe/gguf/probe-4b-q8.gguf"
                                     : "/v1/models/probe/gguf/probe-4b-q8.gguf",
                                 c.fault);
    const fs::path dest = m_store.ckpt("probe/probe-4b-q8.gguf");
    auto result = download(dest);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(failure_text(result.error()).starts_with(c.error_begins))
        << failure_text(result.error());
    EXPECT_EQ(lacked(result.error()), c.lacking);
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_FALSE(fs::exists(m_store.ckpt("probe/probe-4b-q8.gguf.tmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SingleFileFailure,
    ::testing::Values(
        FailureCase{
            "Truncated", "file", {.break_answer = BreakAnswer::TruncateBody}, {}, "Stream error: "},
        FailureCase{"WrongLength",
                    "file",
                    {.break_answer = BreakAnswer::WrongLength},
                    {},
                    "Stream error: received 1048579 of 2097159 bytes"},
        FailureCase{
            "Stalled", "file", {.break_answer = BreakAnswer::StallBody}, {}, "Stream error: "},
        FailureCase{"DigestMismatch",
                    "file",
                    {},
                    std::string(64, '0'),
                    "Checksum mismatch: SHA-256 " + sha256_hex(pattern(FILE_SIZE))},
        FailureCase{"FileForbidden",
                    "file",
                    {.status = 403, .body = "{}"},
                    {},
                    "R2 returned 403 Forbidden"},
        FailureCase{"PresignTwiceUnauthorized",
                    "presign",
                    {.status = 401, .body = R"({"e":2})", .count = 2},
                    {},
                    R"(Server error 401 Unauthorized: {"e":2})"},
        FailureCase{"PresignNotFound",
                    "presign",
                    {.status = 404, .body = R"("not found")"},
                    {},
                    R"(Server error 404 Not Found: "not found")",
                    "local_model"},
        FailureCase{"PresignUnreadable",
                    "presign",
                    {.status = 200, .body = R"({"url":"u"})"},
                    {},
                    "Invalid presign response: missing field `expires_at` at line 1 column 11"},
        FailureCase{"PresignDropped",
                    "presign",
                    {.break_answer = BreakAnswer::DropConnection},
                    {},
                    "Failed to reach cloud server: ",
                    "cloud_service"},
        FailureCase{"FileDropped",
                    "file",
                    {.break_answer = BreakAnswer::DropConnection},
                    {},
                    "Failed to start R2 download: ",
                    "cloud_service"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(SingleFileDownload, DestinationsLeavingTheCkptFolderAreRefused) {
    fs::create_directory_symlink(m_store.outside(), m_store.ckpt("out"));
    const struct {
        const char* what;
        std::string dest;
    } cases[] = {
        {"dot-dot", (m_store.ckpt("a/../../x/m.bin")).string()},
        {"absolute elsewhere", (m_store.outside() / "new/m.bin").string()},
        {"symlink out", (m_store.ckpt("out/new/m.bin")).string()},
    };
    for (const auto& c : cases) {
        auto result = download(c.dest);
        ASSERT_FALSE(result.has_value()) << c.what;
        EXPECT_TRUE(
            failure_text(result.error()).starts_with("Invalid destination '" + c.dest + "'"))
            << c.what << ": " << failure_text(result.error());
        EXPECT_FALSE(fs::exists(m_store.app_dir() / "x")) << c.what;
    }
    // Nothing was created outside, not even the folders.
    EXPECT_TRUE(fs::is_empty(m_store.outside()));
    EXPECT_EQ(m_store.requests("GET", "/r2/"), 0u);
}

TEST_F(SingleFileDownload, SignedOutFailsBeforeAnyRequest) {
    ASSERT_TRUE(auth::remove_stored_tokens(m_store.app_dir()).has_value());
    auto result = download(m_store.ckpt("m.bin"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(failure_text(result.error()), "Not authenticated — cannot download model");
    EXPECT_TRUE(m_store.cloud().request_log().entries().empty());
}

// The command binds the application directory and the installed emitter.
TEST_F(SingleFileDownload, CommandEmitsProgressEventsByName) {
    tolvane::testing::TempDir data_home;
    const fs::path app_dir = data_home.path() / "com.tolvane.studio";
    fs::create_directories(app_dir);
    fs::copy(m_store.app_dir(), app_dir, fs::copy_options::recursive);
    tolvane::testing::ScopedEnv xdg("XDG_DATA_HOME", data_home.path().string());
    std::vector<std::string> sent;
    set_progress_event_emitter([&](const ModelDownloadProgress& progress) -> TextResult<void> {
        sent.push_back(json::to_text(progress));
        return {};
    });
    ManagedState state;
    state.manage(m_store.state());
    const fs::path dest = app_dir / "ckpt/probe/m.gguf";

    auto reply = tolvane::testing::call_command(
        tolvane::testing::command_named(command_table(), "download_model_file"),
        R"({"modelId":"probe","filePath":"gguf/probe-4b-q8.gguf","destPath":")" + dest.string() +
            R"("})",
        state);
    set_progress_event_emitter(nullptr);

    EXPECT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, "null");
    EXPECT_TRUE(read_file(dest) == m_bytes);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), R"({"model_id":"probe","file_path":"gguf/probe-4b-q8.gguf",)"
                           R"("downloaded":2097159,"total":2097159,"percent":100})");
}

}  // namespace
}  // namespace tolvane::model_download
