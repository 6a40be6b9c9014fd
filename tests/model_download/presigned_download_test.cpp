// The engines' model downloads against the cloud stand-in's model store: the
// window progress, the presign answers and the one retry after a 401, the
// file fetched without credentials, and every way the stream can go wrong
// leaving the destination as it was and no temporary file.

#include "model_download/presigned_download.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "auth/token_store.hpp"
#include "model_store.hpp"
#include "support/failure_text.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::model_download {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using standins::BreakAnswer;
using testing::lacked;
using testing::ModelStore;
using testing::pattern;
using testing::sha256_hex;
using tolvane::testing::failure_text;
using tolvane::testing::read_file;
using tolvane::testing::write_file;

// Comes to 3145851, which the log checks and the WrongLength row below spell out as digits, so
// they must change with it.
constexpr std::size_t FILE_SIZE = 3 * 1024 * 1024 + 123;

// The share is added to the window's start and cut, not rounded: for 80 to 83 at 800 of 1000, 80 +
// 3 * 0.8 = 82.4 gives 82. More bytes than the total stay at the window's end, as 2000 of 1000
// gives 100.
TEST(WindowPercent, TruncatesInsideTheWindow) {
    const struct {
        ProgressWindow window;
        std::uint64_t downloaded;
        std::uint64_t total;
        int expected;
    } cases[] = {
        {{0, 100}, 400, 1000, 40}, {{0, 100}, 800, 1000, 80},   {{0, 100}, 1000, 1000, 100},
        {{80, 83}, 400, 1000, 81}, {{80, 83}, 800, 1000, 82},   {{80, 83}, 1000, 1000, 83},
        {{5, 5}, 1000, 1000, 5},   {{0, 100}, 2000, 1000, 100}, {{0, 100}, 9, 1000, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(window_percent(c.window, c.downloaded, c.total), c.expected)
            << int(c.window.start) << ".." << int(c.window.end) << " " << c.downloaded;
    }
}

class PresignedDownload : public ::testing::Test {
protected:
    void SetUp() override {
        m_store.put("zarozav", "onnx/model.onnx", m_bytes);
        // The old file lets a failing download prove that it replaced nothing, and its folder has
        // to exist before the stream, which does not create one.
        write_file(m_dest, "old model");
    }
    // Percents pile up in m_percents over repeated calls in one test; they are widened to int
    // there so that a failure prints numbers and not characters.
    KindedResult<void> download(ProgressWindow window = {0, 100}) {
        DownloadContext context = m_store.context();
        return stream_from_r2(context, "zarozav", "onnx/model.onnx", m_dest, window,
                              [this](std::uint8_t percent) { m_percents.push_back(percent); });
    }
    void expect_untouched() const {
        EXPECT_EQ(read_file(m_dest), "old model");
        EXPECT_FALSE(fs::exists(m_store.ckpt("zarozav/model.tmp")));
    }

    // m_dest asks m_store for the ckpt folder while the members are initialised, so m_store must
    // stay declared before it.
    ModelStore m_store;
    std::string m_bytes = pattern(FILE_SIZE);
    fs::path m_dest = m_store.ckpt("zarozav/model.onnx");
    std::vector<int> m_percents;
};

TEST_F(PresignedDownload, StreamsTheFileWithRisingPercentsInsideTheWindow) {
    ASSERT_TRUE(download({80, 98}).has_value()) << m_store.log();

    // EXPECT_TRUE over the comparison, as EXPECT_EQ would print both strings of three megabytes on
    // a mismatch.
    EXPECT_TRUE(read_file(m_dest) == m_bytes);
    EXPECT_FALSE(fs::exists(m_store.ckpt("zarozav/model.tmp")));
    ASSERT_FALSE(m_percents.empty());
    EXPECT_GT(m_percents.front(), 80);
    EXPECT_EQ(m_percents.back(), 98);
    // Looks for a neighbouring pair whose left side is greater or equal; finding none means that
    // the percents rise strictly and no value is reported twice.
    EXPECT_TRUE(std::adjacent_find(m_percents.begin(), m_percents.end(), std::greater_equal<>()) ==
                m_percents.end())
        << ::testing::PrintToString(m_percents);
    // The presign carries the bearer token; the presigned file URL nothing.
    EXPECT_EQ(m_store.requests("GET", "/v1/models/zarozav/onnx/model.onnx"), 1u);
    EXPECT_TRUE(m_store.any_authorization("/v1/models/"));
    EXPECT_EQ(m_store.requests("GET", "/r2/zarozav/onnx/model.onnx"), 1u);
    EXPECT_FALSE(m_store.any_authorization("/r2/"));

    const std::string log = m_store.log();
    EXPECT_NE(log.find("[model_download] download started model_id=zarozav "
                       "r2_file_path=onnx/model.onnx dest=" +
                       m_dest.string()),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("R2 stream started dest=" + m_dest.string() +
                       " content_length_bytes=3145851 content_length_mb=3.0"),
              std::string::npos)
        << log;
    // The manual clock does not move during the download, so the elapsed time is 0, and the speed
    // must come out as 0.0 even though there is no time to divide by.
    EXPECT_NE(log.find("downloaded_bytes=3145851 downloaded_mb=3.0 elapsed_ms=0 speed_mbps=0.0"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("download complete model_id=zarozav"), std::string::npos) << log;
}

// A window without width has no percent above its start to report, though the download still
// succeeds.
TEST_F(PresignedDownload, EqualWindowEndsReportNothing) {
    ASSERT_TRUE(download({40, 40}).has_value());
    EXPECT_TRUE(m_percents.empty());
}

// Two files of one stem in one folder (x.onnx, x.onnx_data) must not share a
// temporary file: with the appended form each streams under its own name.
TEST_F(PresignedDownload, TemporaryNameFollowsTheContext) {
    const struct {
        TemporaryName form;
        const char* temporary;
        const char* other;
    } cases[] = {
        {TemporaryName::ExtensionReplaced, "zarozav/model.tmp", "zarozav/model.onnx.tmp"},
        {TemporaryName::Appended, "zarozav/model.onnx.tmp", "zarozav/model.tmp"},
    };
    for (const auto& c : cases) {
        DownloadContext context = m_store.context();
        context.temporary_name = c.form;
        bool seen = false;
        auto done = stream_from_r2(
            context, "zarozav", "onnx/model.onnx", m_dest, {0, 100}, [&](std::uint8_t) {
                // The temporary can be seen only while the stream runs, so the progress callback
                // looks for it. Each call overwrites seen, so the last one decides: the temporary
                // must still be there when the final percent is reported, and no call at all
                // leaves seen false.
                seen = fs::exists(m_store.ckpt(c.temporary)) && !fs::exists(m_store.ckpt(c.other));
            });
        ASSERT_TRUE(done.has_value()) << failure_text(done.error());
        EXPECT_TRUE(seen) << c.temporary;
        EXPECT_FALSE(fs::exists(m_store.ckpt(c.temporary))) << c.temporary;
        EXPECT_TRUE(read_file(m_dest) == m_bytes);
    }
}

TEST_F(PresignedDownload, DigestOfThePresignAnswerIsChecked) {
    // Puts the same bytes again, now with their digest, so the presign answer names it and the
    // check has something to compare.
    m_store.put("zarozav", "onnx/model.onnx", m_bytes, sha256_hex(m_bytes));
    ASSERT_TRUE(download().has_value()) << m_store.log();
    EXPECT_TRUE(read_file(m_dest) == m_bytes);
}

// The access token runs out while the presign request is on its way: the
// service answers 401, the guard refreshes once and the retry goes through.
TEST_F(PresignedDownload, UnauthorizedPresignRefreshesOnceAndRetries) {
    // The fault carries a delay and no status, so the 401 is the service's own. The delay runs the
    // step below in place of waiting, which moves the shared clock on by an hour while the request
    // is under way and so ages the token. A count of one confines this to the first presign; a
    // second delay would age the refreshed token as well.
    m_store.cloud().faults().set("GET", "/v1/models/zarozav/onnx/model.onnx",
                                 {.delay = 1ms, .count = 1});
    m_store.timer().step = [this] { m_store.clock().advance(3600s); };

    ASSERT_TRUE(download().has_value()) << m_store.log();
    EXPECT_EQ(m_store.requests("GET", "/v1/models/"), 2u);
    EXPECT_EQ(m_store.requests("POST", "/v1/auth/refresh"), 1u);
    EXPECT_TRUE(read_file(m_dest) == m_bytes);
    const std::string log = m_store.log();
    const auto retrying = log.find("presign 401, refreshing token and retrying");
    const auto refreshing = log.find("access token expired, attempting refresh");
    ASSERT_NE(retrying, std::string::npos) << log;
    // The refresh must follow the 401 in the log: a refresh logged first would mean that the token
    // had run out before the request was sent, which is another path.
    EXPECT_GT(refreshing, retrying) << log;
}

// A row that leaves lacking out gets an empty string, which is what lacked() returns for a failure
// that names nothing missing.
struct PresignCase {
    const char* name;
    standins::Fault fault;
    std::string error;
    std::size_t presigns;
    const char* logged;
    std::string lacking;  // what the answer says the machine lacks
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from PresignedDownload.
class PresignRefusal : public PresignedDownload,
                       public ::testing::WithParamInterface<PresignCase> {};

TEST_P(PresignRefusal, FailsWithoutTouchingTheDestination) {
    m_store.cloud().faults().set("GET", "/v1/models/zarozav/onnx/model.onnx", GetParam().fault);
    auto result = download();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(failure_text(result.error()), GetParam().error);
    EXPECT_EQ(lacked(result.error()), GetParam().lacking);
    // The first try and the retry after a 401 both count, so presigns is 2 in the
    // TwiceUnauthorized row and 1 elsewhere.
    EXPECT_EQ(m_store.requests("GET", "/v1/models/"), GetParam().presigns);
    EXPECT_EQ(m_store.requests("POST", "/v1/auth/refresh"), 0u);
    EXPECT_EQ(m_store.requests("GET", "/r2/"), 0u);
    EXPECT_NE(m_store.log().find(GetParam().logged), std::string::npos) << m_store.log();
    expect_untouched();
}

// A 404 from the presign counts as a missing local_model, while a 500 names nothing missing. The
// 403 body is dropped in favour of a fixed text. In the last row the request itself succeeds and
// the reading fails at column 27, the end of 1.5, so the log is searched just for the start line.
INSTANTIATE_TEST_SUITE_P(
    Table, PresignRefusal,
    ::testing::Values(
        // With more than a minute left the retry carries the same token, and its answer is final.
        PresignCase{"TwiceUnauthorized",
                    {.status = 401, .body = R"({"e":"no"})", .count = 2},
                    R"(Server error 401 Unauthorized: {"e":"no"})",
                    2,
                    "download presign failed"},
        PresignCase{"Forbidden",
                    {.status = 403, .body = "{}"},
                    std::string(DOWNLOAD_FORBIDDEN),
                    1,
                    "download forbidden"},
        PresignCase{"ServerError",
                    {.status = 500, .body = R"({"e":1})"},
                    R"(Server error 500 Internal Server Error: {"e":1})",
                    1,
                    "download presign failed"},
        PresignCase{"NotInTheStore",
                    {.status = 404, .body = R"({"e":2})"},
                    R"(Server error 404 Not Found: {"e":2})",
                    1,
                    "download presign failed",
                    "local_model"},
        PresignCase{"UnreadableAnswer",
                    {.status = 200, .body = R"({"url":"x","expires_at":1.5})"},
                    "invalid type: floating point `1.5`, expected i64 at line 1 column 27",
                    1,
                    "download started"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// The text in error_begins is compared as a prefix, so rows such as Truncated leave open what
// follows "stream error: ".
struct StreamCase {
    const char* name;
    standins::Fault fault;
    std::optional<std::string> sha256;  // the digest the store claims
    std::string error_begins;
    std::string lacking;  // what the answer says the machine lacks
};

class StreamFailure : public PresignedDownload, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamFailure, LeavesNoTemporaryAndTheOldDestination) {
    // The bytes stay right and only the claimed digest is wrong, so the failure can come from the
    // digest check alone.
    if (GetParam().sha256) m_store.put("zarozav", "onnx/model.onnx", m_bytes, *GetParam().sha256);
    // Set on the file's address and not on the presign's, so the presign succeeds and the failure
    // falls in the stream.
    m_store.cloud().faults().set("GET", "/r2/zarozav/onnx/model.onnx", GetParam().fault);
    auto result = download();
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(failure_text(result.error()).starts_with(GetParam().error_begins))
        << failure_text(result.error());
    EXPECT_EQ(lacked(result.error()), GetParam().lacking);
    EXPECT_NE(m_store.log().find("download stream failed"), std::string::npos) << m_store.log();
    expect_untouched();
}

// WrongLength receives 1572925 bytes, half of 3145851 rounded down. A 404 here, unlike one from
// the presign, names nothing missing, and cloud_service is named just for the dropped connection,
// not for a body that breaks off.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamFailure,
    ::testing::Values(
        StreamCase{"Truncated", {.break_answer = BreakAnswer::TruncateBody}, {}, "stream error: "},
        StreamCase{"WrongLength",
                   {.break_answer = BreakAnswer::WrongLength},
                   {},
                   "stream error: received 1572925 of 3145851 bytes"},
        StreamCase{"Stalled", {.break_answer = BreakAnswer::StallBody}, {}, "stream error: "},
        StreamCase{"DigestMismatch",
                   {},
                   std::string(64, 'a'),
                   "SHA-256 " + sha256_hex(pattern(FILE_SIZE)) + " does not match the expected " +
                       std::string(64, 'a')},
        StreamCase{"NotFound", {.status = 404, .body = "{}"}, {}, "R2 error 404 Not Found"},
        StreamCase{"Dropped",
                   {.break_answer = BreakAnswer::DropConnection},
                   {},
                   "R2 request failed: ",
                   "cloud_service"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(PresignedDownload, AbandonedHalfwayRemovesTheTemporary) {
    std::stop_source stop;
    DownloadContext context = m_store.context();
    context.stop = stop.get_token();
    auto result = stream_from_r2(context, "zarozav", "onnx/model.onnx", m_dest, {0, 100},
                                 [&](std::uint8_t percent) {
                                     // Stops from inside the progress callback, so the request
                                     // arrives while bytes are still due; a token looked at only
                                     // before the first byte would let the download finish. A
                                     // repeated request_stop has no further effect.
                                     if (percent >= 50) stop.request_stop();
                                 });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(failure_text(result.error()), "download abandoned");
    expect_untouched();
}

// The stream makes no folders, so creating the temporary fails with the system's own text for
// error 2, and the absent folder stays absent. A caller has to create the parent first.
TEST_F(PresignedDownload, MissingParentFolderFailsAtCreation) {
    DownloadContext context = m_store.context();
    const fs::path dest = m_store.ckpt("absent/model.onnx");
    auto result = stream_from_r2(context, "zarozav", "onnx/model.onnx", dest, {0, 100}, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(failure_text(result.error()), "No such file or directory (os error 2)");
    EXPECT_FALSE(fs::exists(m_store.ckpt("absent")));
}

TEST_F(PresignedDownload, SignedOutSendsNothing) {
    // With the stored pair gone the download must fail before the presign: the log, emptied when
    // the store was set up, holds no request at all.
    ASSERT_TRUE(auth::remove_stored_tokens(m_store.app_dir()).has_value());
    auto result = download();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(failure_text(result.error()), "Not authenticated — cannot download model");
    EXPECT_TRUE(m_store.cloud().request_log().entries().empty());
    expect_untouched();
}

TEST_F(PresignedDownload, DestinationOutsideTheCkptFolderIsRefused) {
    DownloadContext context = m_store.context();
    const fs::path dest = m_store.outside() / "model.onnx";
    auto result = stream_from_r2(context, "zarozav", "onnx/model.onnx", dest, {0, 100}, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(failure_text(result.error()).starts_with("Invalid destination '"))
        << failure_text(result.error());
    EXPECT_TRUE(fs::is_empty(m_store.outside()));
}

TEST_F(PresignedDownload, BatchPresignsInOrderAndEachUrlStreams) {
    // The first file has a digest and the second none, so answers returned in the wrong order
    // would show in the sha256 checks below.
    m_store.put("zarozav", "voices/af_sky.bin", "sky", sha256_hex("sky"));
    m_store.put("zarozav", "voices/am_adam.bin", "adam");
    DownloadContext context = m_store.context();
    auto urls = presign_batch(context, "zarozav", {"voices/af_sky.bin", "voices/am_adam.bin"});
    ASSERT_TRUE(urls.has_value()) << failure_text(urls.error());
    ASSERT_EQ(urls->size(), 2u);
    EXPECT_EQ((*urls)[0].sha256, sha256_hex("sky"));
    EXPECT_EQ((*urls)[1].sha256, std::nullopt);
    fs::create_directories(m_store.ckpt("zarozav/voices"));
    const char* names[] = {"af_sky", "am_adam"};
    for (std::size_t i = 0; i < urls->size(); ++i) {
        auto dest = m_store.ckpt("zarozav/voices") / names[i];
        ASSERT_TRUE(stream_url_to_file(context, (*urls)[i], dest, {0, 100}, {}).has_value());
    }
    EXPECT_EQ(read_file(m_store.ckpt("zarozav/voices/af_sky")), "sky");
    EXPECT_EQ(read_file(m_store.ckpt("zarozav/voices/am_adam")), "adam");
    EXPECT_EQ(m_store.requests("POST", "/v1/models/zarozav/presign-batch"), 1u);
    EXPECT_FALSE(m_store.any_authorization("/r2/"));
}

// The 401 row needs a count of 2, because the batch request too is tried again after the first
// 401. The unreadable answer fails at column 20, the brace closing the element without expires_at.
TEST_F(PresignedDownload, BatchRefusals) {
    const struct {
        standins::Fault fault;
        std::string error;
        std::string lacking;
    } cases[] = {
        {{.status = 401, .body = "{}", .count = 2}, "Batch presign error 401 Unauthorized: {}"},
        {{.status = 403, .body = "{}"}, std::string(DOWNLOAD_FORBIDDEN)},
        {{.status = 200, .body = R"({"urls":[{"url":"u"}]})"},
         "missing field `expires_at` at line 1 column 20"},
        {{.status = 404, .body = "{}"}, "Batch presign error 404 Not Found: {}", "local_model"},
        {{.break_answer = BreakAnswer::DropConnection},
         "batch presign request failed: ",
         "cloud_service"},
    };
    for (const auto& c : cases) {
        m_store.cloud().faults().set("POST", "/v1/models/zarozav/presign-batch", c.fault);
        DownloadContext context = m_store.context();
        auto urls = presign_batch(context, "zarozav", {"onnx/model.onnx"});
        ASSERT_FALSE(urls.has_value());
        EXPECT_TRUE(failure_text(urls.error()).starts_with(c.error)) << failure_text(urls.error());
        EXPECT_EQ(lacked(urls.error()), c.lacking) << c.error;
    }
}

}  // namespace
}  // namespace tolvane::model_download
