// The instance's user-data area: its addresses, reading one file back and
// listing the saved-workflow store, against the image server stand-in.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "comfy_client/userdata_file.hpp"
#include "comfy_client/userdata_url.hpp"
#include "comfy_client/workflow_listing.hpp"
#include "comfyui/comfy_standin.hpp"
#include "expected_sentence.hpp"
#include "support/loopback_http_server.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using standins::BreakAnswer;
using standins::Fault;

// `quick` differs from the other two so that the limit in use can be read from the message: the
// silent cases expect "within 0.2s", and a call under another limit would not match.
constexpr ServerTimeouts SHORT{.request = 300ms, .quick = 200ms, .transfer = 300ms};
constexpr std::string_view STORED = "workflows/tolvane/a-1a2b3c4d.json";
// The address form of STORED, with each slash as %2F so that the whole path is one segment. Faults
// are registered under this encoded form, so it must change together with STORED.
constexpr std::string_view STORED_ROUTE = "/userdata/workflows%2Ftolvane%2Fa-1a2b3c4d.json";

struct UrlCase {
    std::string what;
    std::string base;
    // No value asks for the address of the listing, a value for that of one file.
    std::optional<std::string> path;
    std::string expected;  // the address, or the error sentence
};

void PrintTo(const UrlCase& c, std::ostream* out) {
    *out << c.what;
}

class UserdataUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UserdataUrl, BuildsTheAddressOrSaysWhy) {
    const UrlCase& c = GetParam();
    const auto url = userdata_url(c.base, c.path);
    // Address and error are both plain text and share one column, so a case expecting an address
    // also fails, with the sentence shown, when the call refuses it.
    EXPECT_EQ(url ? *url : url.error(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserdataUrl,
    ::testing::Values(
        UrlCase{"the listing", "http://127.0.0.1:8188", std::nullopt,
                "http://127.0.0.1:8188/userdata"},
        UrlCase{"a trailing slash leaves no empty segment", "http://127.0.0.1:8188/", std::nullopt,
                "http://127.0.0.1:8188/userdata"},
        UrlCase{"the file path stays one segment", "http://127.0.0.1:8188", "workflows/a/b.json",
                "http://127.0.0.1:8188/userdata/workflows%2Fa%2Fb.json"},
        UrlCase{"under a path prefix", "http://host/comfy", "workflows/x y%.json",
                "http://host/comfy/userdata/workflows%2Fx%20y%25.json"},
        UrlCase{"a backslash cannot split the segment", "http://host", "a\\b",
                "http://host/userdata/a%5Cb"},
        UrlCase{"no address at all", "", std::nullopt,
                "'' is not a valid ComfyUI address: relative URL without a base"},
        UrlCase{"a bad port", "http://host:99999", std::nullopt,
                "'http://host:99999' is not a valid ComfyUI address: invalid port number"},
        UrlCase{"a scheme with no path", "mailto:someone", std::nullopt,
                "'mailto:someone' is not a valid ComfyUI address."},
        UrlCase{"a host and port without a scheme", "localhost:8188", std::nullopt,
                "'localhost:8188' is not a valid ComfyUI address."},
        UrlCase{"another scheme with a path", "ftp://host", std::nullopt,
                "'ftp://host' is not a valid ComfyUI address: unsupported scheme 'ftp'"}));

class UserdataStandin : public ::testing::Test {
protected:
    void SetUp() override {
        auto standin = standins::comfyui::ComfyStandin::start({});
        // A fatal failure in SetUp keeps the test body from running, so tests and helpers may use
        // `m_standin` without checking it for null.
        ASSERT_TRUE(standin.has_value()) << standin.error().display();
        m_standin = std::move(*standin);
    }

    ComfyServer server() const { return ComfyServer(m_standin->base_url(), SHORT); }
    std::string base() const { return m_standin->base_url(); }
    // Faults are kept by method and path, so one set here touches only GET requests for that path.
    // It has to be set before the call under test.
    void fault(std::string path, Fault fault) {
        m_standin->server().faults().set("GET", std::move(path), std::move(fault));
    }

    std::unique_ptr<standins::comfyui::ComfyStandin> m_standin;
};

// What one read back answers: text, nothing, or a sentence (as
// expect_sentence reads it).
struct ReadCase {
    std::string what;
    std::optional<Fault> fault;
    std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.what;
}

// UserdataStandin already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReadBack : public UserdataStandin, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadBack, AnswersTextNothingOrASentence) {
    // The file is stored in every case, so "<no file>" in the 404 cases comes from the status
    // answered and not from a file that is missing.
    m_standin->user_data().write(std::string(STORED), "{\"stored\":true}", true);
    if (GetParam().fault) fault(std::string(STORED_ROUTE), *GetParam().fault);
    const auto read = fetch_userdata_file(server(), STORED);
    // The result has two layers: the outer one holds an error or an answer, and the answer is
    // empty when there is no such file. The order of the tests keeps each dereference valid, and
    // the marker keeps a missing file distinct from an empty one.
    const std::string got = !read ? read.error().message : *read ? **read : "<no file>";
    expect_sentence(got, GetParam().expected, base());
}

// The status is judged before the body: a broken body is an error after 200, but after 404 the
// answer is still "no file". A 403 must not pass for a missing file, so it gives a sentence naming
// the path.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadBack,
    ::testing::Values(
        ReadCase{"the stored text", std::nullopt, "{\"stored\":true}"},
        ReadCase{"404 is no file", Fault{.status = 404, .body = "\"gone\""}, "<no file>"},
        ReadCase{"403 is a refusal", Fault{.status = 403, .body = "\"no\""},
                 "ComfyUI /userdata answered 403 Forbidden for "
                 "'workflows/tolvane/a-1a2b3c4d.json'"},
        ReadCase{"silence past the quick limit", Fault{.break_answer = BreakAnswer::NeverAnswer},
                 "No response from {base} within 0.2s."},
        ReadCase{"a body cut short after 200", Fault{.break_answer = BreakAnswer::TruncateBody},
                 "Could not read 'workflows/tolvane/a-1a2b3c4d.json' from {base}: …"},
        ReadCase{"a 404 whose body breaks is still no file",
                 Fault{.status = 404,
                       .body = "\"gone for good\"",
                       .break_answer = BreakAnswer::TruncateBody},
                 "<no file>"}));

TEST_F(UserdataStandin, AFileNeverWrittenIsNoFile) {
    const auto read = fetch_userdata_file(server(), "workflows/tolvane/never.json");
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_FALSE(read->has_value());
}

TEST(UserdataRead, NothingListeningCannotBeReached) {
    // A port with no listener has the connection fail instead of going unanswered, which must give
    // "Could not reach" and not the "No response" sentence of a timeout. The reason after the
    // prefix comes from the system and is not compared.
    const std::string base =
        "http://127.0.0.1:" + std::to_string(tolvane::testing::LoopbackHttpServer::unused_port());
    const auto read = fetch_userdata_file(ComfyServer(base, SHORT), STORED);
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().message.starts_with("Could not reach " + base + ": "))
        << read.error().message;
}

TEST(UserdataRead, AnAddressThatDoesNotParseSendsNothing) {
    const auto read = fetch_userdata_file(ComfyServer("mailto:x", SHORT), STORED);
    ASSERT_FALSE(read.has_value());
    // The sentence is the one userdata_url gives for such an address, so the address is refused as
    // such and not reported as a server that could not be reached.
    EXPECT_EQ(read.error().message, "'mailto:x' is not a valid ComfyUI address.");
}

TEST_F(UserdataStandin, ListingNamesTheStoreRecursively) {
    m_standin->user_data().write("workflows/tolvane/a.json", "{}", true);
    m_standin->user_data().write("workflows/mine.json", "{}", true);
    m_standin->user_data().write("other/b.json", "{}", true);
    const auto names = fetch_workflow_listing(server());
    ASSERT_TRUE(names.has_value()) << names.error().message;
    // Names come back relative to `workflows/`: that prefix is cut off, subfolders stay in the
    // name, and `other/b.json` outside it is left out.
    EXPECT_EQ(*names, (std::set<std::string>{"mine.json", "tolvane/a.json"}));
    const auto logged = m_standin->server().request_log().entries();
    // One request must bring the whole tree, with no further request for each folder. The ASSERT
    // also guards the index on the next line.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].path, "/userdata");
}

struct ListingCase {
    std::string what;
    Fault fault;
    std::string expected;  // names joined by "|", or a sentence as expect_sentence reads it
};

void PrintTo(const ListingCase& c, std::ostream* out) {
    *out << c.what;
}

class Listing : public UserdataStandin, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(Listing, ReadsTheAnswerOrSaysWhy) {
    fault("/userdata", GetParam().fault);
    const auto names = fetch_workflow_listing(server());
    std::string got;
    if (!names) {
        got = names.error().message;
    } else {
        // A std::set iterates in byte order, where capitals come before small letters, so
        // "Tolvane/A.json" is joined ahead of "tolvane/a.json". An empty listing gives an empty
        // string.
        for (const std::string& name : *names) got += (got.empty() ? "" : "|") + name;
    }
    expect_sentence(got, GetParam().expected, base());
}

// A 404 means something else here than for a single file: the interface itself is absent, so it is
// an error and not an empty listing. A JSON object under 200 does count as an empty listing, while
// text that is not JSON and a body cut short share one sentence. Entries are trimmed before the
// empty ones are dropped, so "  " goes as well.
INSTANTIATE_TEST_SUITE_P(
    Table, Listing,
    ::testing::Values(
        ListingCase{"blanks trimmed, empty and non-text entries dropped, case kept",
                    {.status = 200,
                     .body = R"([" tolvane/a.json\t", "", "  ", 3, null, "Tolvane/A.json"])"},
                    "Tolvane/A.json|tolvane/a.json"},
        ListingCase{
            "an object lists nothing", {.status = 200, .body = R"({"tolvane/a.json":1})"}, ""},
        ListingCase{"404 means no user-data interface",
                    {.status = 404, .body = "\"x\""},
                    "{base} has no /userdata API — update ComfyUI to load workflows onto it."},
        ListingCase{"another refusal",
                    {.status = 500, .body = "\"x\""},
                    "ComfyUI /userdata answered 500 Internal Server Error"},
        ListingCase{"not JSON",
                    {.status = 200, .body = "<html>", .headers = {{"Content-Type", "text/html"}}},
                    "{base} did not return a workflow listing: …"},
        ListingCase{"a body cut short",
                    {.break_answer = BreakAnswer::TruncateBody},
                    "{base} did not return a workflow listing: …"},
        ListingCase{"silence",
                    {.break_answer = BreakAnswer::NeverAnswer},
                    "No response from {base} within 0.2s."}));

}  // namespace
}  // namespace tolvane::imagegen::comfy
