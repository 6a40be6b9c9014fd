// The requests to the ComfyUI server against a loopback fake: the failure
// sentences, the probe reading, the queue, reference uploads and the output
// download's cap.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_client/comfy_server.hpp"
#include "comfy_client/output_download.hpp"
#include "comfy_client/queue_placement.hpp"
#include "comfy_client/reference_upload.hpp"
#include "comfy_client/system_stats.hpp"
#include "comfy_log.hpp"
#include "infra/json/codec.hpp"
#include "support/loopback_http_server.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using tolvane::testing::LoopbackHttpServer;
using tolvane::testing::LoopbackReply;
using tolvane::testing::LoopbackRequest;

// The quick limit differs from the other two, so "within 0.2s" in a sentence shows which limit was
// applied. The stalls of 2s in the tables are far past all three.
constexpr ServerTimeouts SHORT{.request = 300ms, .quick = 200ms, .transfer = 300ms};

// An empty path gives the bare address. Its port belongs to the running fake, so the expected
// texts are put together in the tests and not in the tables.
std::string base_of(const LoopbackHttpServer& fake) {
    return fake.url("");
}

struct StatsFailure {
    std::string what;
    LoopbackReply reply;
    // The stall row is the exception: its sentence has the address in the middle, and this text
    // comes before it.
    std::string expected_after_base;  // the text that follows the base address
};

void PrintTo(const StatsFailure& c, std::ostream* out) {
    *out << c.what;
}

class SystemStatsFailure : public ::testing::TestWithParam<StatsFailure> {};

TEST_P(SystemStatsFailure, SaysWhatWentWrong) {
    // The fake gives the row's reply to whatever it is asked, so the row alone decides the
    // outcome.
    LoopbackHttpServer fake([&](const LoopbackRequest&) { return GetParam().reply; });
    const auto stats = fetch_system_stats(ComfyServer(base_of(fake), SHORT));
    ASSERT_FALSE(stats.has_value());
    const std::string& expected = GetParam().expected_after_base;
    // This sentence reads "No response from", address, limit, so it is built whole and compared
    // exactly. The others begin with the address.
    if (expected.starts_with("No response")) {
        EXPECT_EQ(stats.error().message, expected + " " + base_of(fake) + " within 0.2s.");
    } else {
        EXPECT_EQ(stats.error().message.substr(0, base_of(fake).size()), base_of(fake));
        // Only the start is compared, because the JSON row goes on with the parser's own wording
        // after "system stats: ".
        EXPECT_TRUE(stats.error().message.substr(base_of(fake).size()).starts_with(expected))
            << stats.error().message;
    }
}

// 599 has no registered reason phrase, so the sentence carries the fallback text where the phrase
// would be. Error answers keep the question whether this is a ComfyUI instance; a 200 answer that
// is not JSON has its own sentence.
INSTANTIATE_TEST_SUITE_P(
    Answers, SystemStatsFailure,
    ::testing::Values(
        StatsFailure{"404",
                     {.status = 404, .body = "nope"},
                     " answered 404 Not Found — is that a ComfyUI instance?"},
        StatsFailure{"unregistered status",
                     {.status = 599},
                     " answered 599 <unknown status code> — is that a ComfyUI instance?"},
        StatsFailure{"not JSON", {.body = "<html>"}, " did not return ComfyUI system stats: "},
        StatsFailure{
            "a stall past the quick limit", {.body = "{}", .stall = 2s}, "No response from"}));

TEST(SystemStats, NothingListeningCannotBeReached) {
    // Nothing listens on this port, so the connection fails at once and no time limit plays a
    // part.
    const std::string base =
        "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unused_port());
    const auto stats = fetch_system_stats(ComfyServer(base, SHORT));
    ASSERT_FALSE(stats.has_value());
    EXPECT_TRUE(stats.error().message.starts_with("Could not reach " + base + ": "))
        << stats.error().message;
    EXPECT_EQ(stats.error().kind, ErrorKind::Unavailable);
    // The record holds the facts of the sentence as compact JSON. It has no limit_s here, since no
    // limit ran out.
    EXPECT_EQ(stats.error().record, R"({"address":")" + base + R"(","what":"comfyui"})");
}

// The real quick limit, once: five seconds of silence and the sentence says 5s.
TEST(SystemStats, TheDefaultQuickLimitIsFiveSeconds) {
    // The stall of 8s is longer than the limit of 5s, so the client gives up first. The server
    // below is made without timeouts and therefore uses the defaults.
    LoopbackHttpServer fake(
        [](const LoopbackRequest&) { return LoopbackReply{.body = "{}", .stall = 8s}; });
    const auto stats = fetch_system_stats(ComfyServer(base_of(fake)));
    ASSERT_FALSE(stats.has_value());
    EXPECT_EQ(stats.error().message, "No response from " + base_of(fake) + " within 5s.");
    EXPECT_EQ(stats.error().kind, ErrorKind::Unavailable);
    // The limit is a number in seconds, 5.0, in the record, while the sentence drops the fraction
    // and says 5s.
    EXPECT_EQ(stats.error().record,
              R"({"address":")" + base_of(fake) + R"(","limit_s":5.0,"what":"comfyui"})");
}

struct StatsCase {
    std::string what;
    std::string answer;
    std::string expected;  // compact JSON of the record
};

void PrintTo(const StatsCase& c, std::ostream* out) {
    *out << c.what;
}

class ParseSystemStats : public ::testing::TestWithParam<StatsCase> {};

TEST_P(ParseSystemStats, FillsTheBadge) {
    // The record is compared as text, so the order of the keys and the nulls for unknown values
    // are checked too.
    EXPECT_EQ(json::to_text(parse_system_stats(nlohmann::json::parse(GetParam().answer))),
              GetParam().expected);
}

// Bytes become whole MiB, rounded down: 25769803776 / 1048576 = 24576, 2097152 gives 2, and
// 1048575, one byte short of a MiB, gives 0. A negative or fractional count becomes null, as does
// a version that is no string. The top-level fields repeat the first device. An entry that is not
// an object keeps its place in devices with null fields, but a devices value that is not an array
// gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Answers, ParseSystemStats,
    ::testing::Values(
        StatsCase{"no devices", R"({"system":{"comfyui_version":"0.3.40"}})",
                  R"({"ok":true,"version":"0.3.40","deviceName":null,"vramTotalMb":null,)"
                  R"("vramFreeMb":null,"torchVramTotalMb":null,"torchVramFreeMb":null,)"
                  R"("devices":[],"error":null,"errorKind":null,"errorRecord":null})"},
        StatsCase{"two devices, the first one flat",
                  R"({"system":{"comfyui_version":7},"devices":[)"
                  R"({"name":"cuda:0","vram_total":25769803776,"vram_free":1048575,)"
                  R"("torch_vram_total":-1,"torch_vram_free":1.5},)"
                  R"({"name":"cuda:1","vram_total":2097152}]})",
                  R"({"ok":true,"version":null,"deviceName":"cuda:0","vramTotalMb":24576,)"
                  R"("vramFreeMb":0,"torchVramTotalMb":null,"torchVramFreeMb":null,"devices":[)"
                  R"({"name":"cuda:0","vramTotalMb":24576,"vramFreeMb":0,)"
                  R"("torchVramTotalMb":null,"torchVramFreeMb":null},)"
                  R"({"name":"cuda:1","vramTotalMb":2,"vramFreeMb":null,)"
                  R"("torchVramTotalMb":null,"torchVramFreeMb":null}],"error":null,)"
                  R"("errorKind":null,"errorRecord":null})"},
        StatsCase{"a device that is not an object", R"({"devices":["gpu"]})",
                  R"({"ok":true,"version":null,"deviceName":null,"vramTotalMb":null,)"
                  R"("vramFreeMb":null,"torchVramTotalMb":null,"torchVramFreeMb":null,"devices":[)"
                  R"({"name":null,"vramTotalMb":null,"vramFreeMb":null,)"
                  R"("torchVramTotalMb":null,"torchVramFreeMb":null}],"error":null,)"
                  R"("errorKind":null,"errorRecord":null})"},
        StatsCase{"devices not an array", R"({"devices":{"name":"x"}})",
                  R"({"ok":true,"version":null,"deviceName":null,"vramTotalMb":null,)"
                  R"("vramFreeMb":null,"torchVramTotalMb":null,"torchVramFreeMb":null,)"
                  R"("devices":[],"error":null,"errorKind":null,"errorRecord":null})"}));

struct QueueCase {
    std::string queue;
    // True if neither list is present or both are empty arrays.
    bool idle;
    QueuePlacement placement;  // of the prompt "p1"
};

void PrintTo(const QueueCase& c, std::ostream* out) {
    *out << c.queue;
}

class QueueReading : public ::testing::TestWithParam<QueueCase> {};

// Both functions read the same answer but judge it separately: a queue can be busy without holding
// "p1".
TEST_P(QueueReading, IdleAndPlacement) {
    const auto queue = nlohmann::json::parse(GetParam().queue);
    EXPECT_EQ(queue_idle(queue), GetParam().idle);
    EXPECT_EQ(queue_placement(queue, "p1"), GetParam().placement);
}

// A list that is null is not taken as empty, so the queue does not count as idle. A prompt is
// found by its id at any position directly inside an entry, as in [3,{},"x","p1"]. A bare "p1" in
// the list is no entry, and an id inside a nested object does not count. With the id in both
// lists, Running wins.
INSTANTIATE_TEST_SUITE_P(
    Queues, QueueReading,
    ::testing::Values(
        QueueCase{"{}", true, QueuePlacement::NotQueued},
        QueueCase{R"({"queue_running":[],"queue_pending":[]})", true, QueuePlacement::NotQueued},
        QueueCase{R"({"queue_running":null})", false, QueuePlacement::NotQueued},
        QueueCase{R"({"queue_pending":[[0,"p2",{}]]})", false, QueuePlacement::NotQueued},
        QueueCase{R"({"queue_running":[[0,"p1",{},{}]]})", false, QueuePlacement::Running},
        QueueCase{R"({"queue_pending":[["p1"]]})", false, QueuePlacement::Pending},
        QueueCase{R"({"queue_running":[[3,{},"x","p1"]],"queue_pending":[[1,"p1"]]})", false,
                  QueuePlacement::Running},
        QueueCase{R"({"queue_running":["p1",[1,{"id":"p1"}]]})", false,
                  QueuePlacement::NotQueued}));

struct UnreadableQueue {
    std::string what;
    LoopbackReply reply;
    // Looked for anywhere in the log, so it can stop before wording that varies, such as the
    // parser's or the address.
    std::string logged;
};

void PrintTo(const UnreadableQueue& c, std::ostream* out) {
    *out << c.what;
}

class ReadQueuePlacement : public ::testing::TestWithParam<UnreadableQueue> {};

// A queue that could not be read must not look like NotQueued, which would say that the prompt is
// gone. The reason goes to the log, since the return value has no room for it.
TEST_P(ReadQueuePlacement, AnUnreadableQueueIsUnknown) {
    LoopbackHttpServer fake([&](const LoopbackRequest&) { return GetParam().reply; });
    ComfyLog log;
    EXPECT_EQ(read_queue_placement(ComfyServer(base_of(fake), SHORT), "p1"),
              QueuePlacement::Unknown);
    EXPECT_NE(log.text().find(GetParam().logged), std::string::npos) << log.text();
}

// One row for each way to fail: a status other than 200, a body that does not parse, and no answer
// within the 200ms limit.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReadQueuePlacement,
    ::testing::Values(
        UnreadableQueue{"500",
                        {.status = 500},
                        "[WARN] [comfy] ComfyUI /queue answered non-200 status=500 Internal "
                        "Server Error"},
        UnreadableQueue{
            "not JSON", {.body = "queue?"}, "[WARN] [comfy] unreadable /queue response"},
        UnreadableQueue{"a stall",
                        {.body = "{}", .stall = 2s},
                        "[WARN] [comfy] could not read the ComfyUI queue error=No response"}));

// Shares its name with the parameterised fixture above without a clash, because the suites of that
// one carry the prefix "Answers/".
TEST(ReadQueuePlacement, ReadsTheServersQueue) {
    LoopbackHttpServer fake([](const LoopbackRequest&) {
        return LoopbackReply{.body = R"({"queue_running":[],"queue_pending":[[2,"p1",{}]]})"};
    });
    EXPECT_EQ(read_queue_placement(ComfyServer(base_of(fake), SHORT), "p1"),
              QueuePlacement::Pending);
    EXPECT_EQ(fake.requests().at(0).target, "/queue");
}

TEST(ReferenceUploadName, IsDerivedFromTheBytes) {
    // SHA-256 of "abc" begins ba7816bf8f01cfea.
    EXPECT_EQ(reference_upload_name("abc"), "tol_ba7816bf8f01cfea.png");
    // The same bytes give the same name whichever string type holds them, and this is what lets
    // the upload find an image that is already on the server.
    EXPECT_EQ(reference_upload_name("abc"), reference_upload_name(std::string("abc")));
    EXPECT_NE(reference_upload_name("abd"), reference_upload_name("abc"));
    // 4 characters for "tol_", 16 hex digits and 4 for ".png" make 24. Empty input has a hash as
    // well, so its name is as long as any other.
    EXPECT_EQ(reference_upload_name("").size(), 24u);
}

struct UploadCase {
    std::string what;
    // The status for the GET that asks whether the image is there. 200 means that it is, and the
    // upload reply of the row is then not used.
    int probe_status;
    LoopbackReply upload;
    std::string expected;  // the stored name, or the error
    // Rows that succeed leave this out; the failing ones end in false.
    bool ok = true;
};

void PrintTo(const UploadCase& c, std::ostream* out) {
    *out << c.what;
}

class UploadReference : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadReference, ProbesThenUploads) {
    // The method tells the two requests apart: the probe is a GET, and everything else gets the
    // upload reply.
    LoopbackHttpServer fake([&](const LoopbackRequest& request) {
        if (request.method == "GET") return LoopbackReply{.status = GetParam().probe_status};
        return GetParam().upload;
    });
    const auto stored =
        upload_reference(ComfyServer(base_of(fake), SHORT), "tol_0123456789abcdef.png", "PNG");
    if (GetParam().ok) {
        ASSERT_TRUE(stored.has_value()) << stored.error().message;
        EXPECT_EQ(*stored, GetParam().expected);
    } else {
        ASSERT_FALSE(stored.has_value());
        // Cut to the length of the expected text, since some errors end in a parser message or in
        // the address of the fake.
        EXPECT_EQ(stored.error().message.substr(0, GetParam().expected.size()),
                  GetParam().expected);
    }
    const auto requests = fake.requests();
    EXPECT_EQ(requests.at(0).target, "/view?filename=tol_0123456789abcdef.png&type=input");
    // A 200 to the probe ends the work after one request. Any other status in the table leads to
    // the upload, including the 500: a failed probe does not stop it.
    EXPECT_EQ(requests.size(), GetParam().probe_status == 200 ? 1u : 2u);
}

// Longer than the 4096 bytes that an error quotes, so the row using it shows the cut.
const std::string LONG_BODY(5000, 'x');

// The name in the server's answer wins over the one that was sent. If it is missing or no string,
// as in {"name":3}, the sent name is kept and the upload still counts as done. An answer that is
// not JSON at all is an error, though. A refusal quotes the body: "bad image" in full, but only
// 4096 of the 5000 x's, followed by the note about the rest.
INSTANTIATE_TEST_SUITE_P(
    Answers, UploadReference,
    ::testing::Values(
        UploadCase{"already on the server", 200, {}, "tol_0123456789abcdef.png"},
        UploadCase{"the server's own name", 404, {.body = R"({"name":"other.png"})"}, "other.png"},
        UploadCase{"an answer without a name", 404, {.body = "{}"}, "tol_0123456789abcdef.png"},
        UploadCase{
            "a name that is no string", 500, {.body = R"({"name":3})"}, "tol_0123456789abcdef.png"},
        UploadCase{"refused",
                   404,
                   {.status = 400, .body = "bad image"},
                   "ComfyUI rejected the reference upload (400 Bad Request): bad image",
                   false},
        UploadCase{"refused at length",
                   404,
                   {.status = 413, .body = LONG_BODY},
                   "ComfyUI rejected the reference upload (413 Payload Too Large): " +
                       std::string(4096, 'x') +
                       "… (the answer was longer than 4 KiB; the rest is not shown)",
                   false},
        UploadCase{"not JSON",
                   404,
                   {.body = "ok"},
                   "ComfyUI returned an unreadable upload response: ",
                   false},
        UploadCase{"no answer in time",
                   404,
                   {.body = "{}", .stall = 2s},
                   "Reference upload to ComfyUI failed: No response from ",
                   false}));

TEST(UploadReference, SendsTheThreeFormPartsInOrder) {
    // The 404 to the GET is needed, because a 200 would end the call before any form is sent.
    LoopbackHttpServer fake([](const LoopbackRequest& request) {
        return LoopbackReply{.status = request.method == "GET" ? 404 : 200, .body = "{}"};
    });
    // The byte 0x89 is no valid start of UTF-8 text, so it shows that the image is sent as raw
    // bytes. The escape ends before the P, which is no hex digit.
    ASSERT_TRUE(
        upload_reference(ComfyServer(base_of(fake), SHORT), "tol_a.png", "\x89PNG").has_value());
    // Entry 0 is the probe, so the form is in entry 1.
    const LoopbackRequest upload = fake.requests().at(1);
    EXPECT_EQ(upload.target, "/upload/image");
    const std::string& body = upload.body;
    const auto image = body.find(R"(name="image"; filename="tol_a.png")");
    const auto type = body.find(R"(name="type")");
    const auto overwrite = body.find(R"(name="overwrite")");
    ASSERT_NE(image, std::string::npos) << body;
    // Positions in the body stand for the order of the parts: image first, then type, then
    // overwrite.
    EXPECT_LT(image, type);
    EXPECT_LT(type, overwrite);
    // The blank line separates a part's headers from its content, so the match shows that the
    // image bytes follow directly and unchanged.
    EXPECT_NE(body.find("Content-Type: image/png\r\n\r\n\x89PNG"), std::string::npos);
    // The content of the type part. It is the same "input" that the probe asks for with
    // type=input, so a later probe looks where this upload went.
    EXPECT_NE(body.find("\r\n\r\ninput\r\n"), std::string::npos);
    EXPECT_NE(body.find("\r\n\r\ntrue\r\n"), std::string::npos);
}

TEST(QuotedBody, CutsAtACharacterBoundary) {
    // In UTF-8 é takes two bytes, here the 4096th and the 4097th. A cut after 4096 bytes would
    // leave half of it, so the text ends after the 4095 a's and "tail" goes too.
    const std::string accents = std::string(4095, 'a') + "é" + "tail";  // é straddles 4096
    EXPECT_EQ(
        quoted_body(accents),
        std::string(4095, 'a') + "… (the answer was longer than 4 KiB; the rest is not shown)");
    // Exactly 4096 bytes are within the limit and come back without the note.
    EXPECT_EQ(quoted_body(std::string(4096, 'b')), std::string(4096, 'b'));
}

struct DownloadCase {
    std::string what;
    OutputKind kind;
    LoopbackReply reply;
    // The bytes of the file when ok is true, otherwise the whole error message.
    std::string expected;
    bool ok = true;
};

void PrintTo(const DownloadCase& c, std::ostream* out) {
    *out << c.what;
}

class DownloadOutput : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(DownloadOutput, BoundsTheOutput) {
    LoopbackHttpServer fake([&](const LoopbackRequest&) { return GetParam().reply; });
    // The caps are set to 1024 and 2048 bytes, small enough for the rows to sit right at them and
    // different enough to show which one was used.
    const auto bytes =
        download_output(ComfyServer(base_of(fake), SHORT), {"out 1.png", "shots/a", "output"},
                        GetParam().kind, {.still = 1024, .clip = 2048});
    // In a query the space is written as '+' and the '/' of the subfolder as %2F, so a name with
    // either stays one value.
    EXPECT_EQ(fake.requests().at(0).target,
              "/view?filename=out+1.png&subfolder=shots%2Fa&type=output");
    if (GetParam().ok) {
        ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
        EXPECT_EQ(*bytes, GetParam().expected);
    } else {
        ASSERT_FALSE(bytes.has_value());
        EXPECT_EQ(bytes.error().message, GetParam().expected);
    }
}

// A cap is the largest size allowed: 1024 bytes pass, and 1000 + 25 = 1025 in two chunks do not,
// although each chunk alone would fit. A clip of 2000 bytes passes because the still's cap does
// not apply to it. The 404 page is longer than the cap but is reported by its status and not by
// its size.
INSTANTIATE_TEST_SUITE_P(
    Outputs, DownloadOutput,
    ::testing::Values(
        DownloadCase{"a still at the cap",
                     OutputKind::Still,
                     {.body = std::string(1024, 's')},
                     std::string(1024, 's')},
        DownloadCase{"a still past the cap",
                     OutputKind::Still,
                     {.chunks = {std::string(1000, 's'), std::string(25, 's')}},
                     "ComfyUI's output 'out 1.png' is larger than 1 KiB, the most Tolvane "
                     "downloads for a still, so it was not downloaded.",
                     false},
        DownloadCase{"a clip under its own cap",
                     OutputKind::Clip,
                     {.body = std::string(2000, 'c')},
                     std::string(2000, 'c')},
        DownloadCase{"a clip past its cap",
                     OutputKind::Clip,
                     {.body = std::string(2049, 'c')},
                     "ComfyUI's output 'out 1.png' is larger than 2 KiB, the most Tolvane "
                     "downloads for a clip, so it was not downloaded.",
                     false},
        DownloadCase{"an error page of any length",
                     OutputKind::Still,
                     {.status = 404, .body = std::string(5000, 'e')},
                     "ComfyUI /view answered 404 Not Found for 'out 1.png'",
                     false}));

// Sizes are worded in the largest unit that fits, so 1000, which is below 1024, stays in bytes.
// The same wording gives the "1 KiB" and "2 KiB" in the download errors above.
TEST(OutputCaps, DefaultsAndTheirWording) {
    EXPECT_EQ(size_text(OutputCaps{}.still), "256 MiB");
    EXPECT_EQ(size_text(OutputCaps{}.clip), "1 GiB");
    EXPECT_EQ(size_text(1000), "1000 bytes");
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
