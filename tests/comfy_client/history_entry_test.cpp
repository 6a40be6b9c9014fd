// Reading a prompt's /history entry: when it is finished, failed or not yet
// there, and the request's failures.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "comfy_client/history_entry.hpp"
#include "support/loopback_http_server.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using tolvane::testing::LoopbackHttpServer;
using tolvane::testing::LoopbackReply;
using tolvane::testing::LoopbackRequest;

// "finished:<files>", "failed:<message>" or "not finished".
std::string describe(const HistoryEntryState& state) {
    if (const auto* finished = std::get_if<HistoryFinished>(&state)) {
        std::string files;
        for (const auto& [node, output] : finished->outputs) {
            for (const auto& image : output.images.value_or(std::vector<HistoryImage>{})) {
                files += node + "/" + image.filename + ";";
            }
        }
        return "finished:" + files;
    }
    if (const auto* failed = std::get_if<HistoryFailed>(&state)) return "failed:" + failed->message;
    return "not finished";
}

struct EntryCase {
    std::string what;
    std::string entry;
    std::string expected;
};

void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.what;
}

class ParseHistoryEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ParseHistoryEntry, TellsFinishedFailedAndWaiting) {
    EXPECT_EQ(describe(parse_history_entry(nlohmann::json::parse(GetParam().entry))),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ParseHistoryEntry,
    ::testing::Values(
        EntryCase{"a saved file wins over an error status",
                  R"({"status":{"status_str":"error","completed":false},)"
                  R"("outputs":{"9":{"images":[{"filename":"a.png"}]}}})",
                  "finished:9/a.png;"},
        EntryCase{"completed with no outputs", R"({"status":{"completed":true},"outputs":{}})",
                  "finished:"},
        EntryCase{"not completed and no outputs", R"({"status":{"completed":false}})",
                  "not finished"},
        EntryCase{"completed given as text is not completed", R"({"status":{"completed":"true"}})",
                  "not finished"},
        EntryCase{"an unreadable output counts as none",
                  R"({"status":{"completed":true},"outputs":{"9":{"images":[{"subfolder":""}]}}})",
                  "finished:"},
        EntryCase{"an error without a readable message", R"({"status":{"status_str":"error"}})",
                  "failed:ComfyUI reported an execution error (see the ComfyUI log)"},
        EntryCase{"an error names its last execution error",
                  R"({"status":{"status_str":"error","messages":[)"
                  R"(["execution_error",{"node_type":"KSampler","exception_message":"first"}],)"
                  R"(["execution_error",{"exception_message":"second"}],)"
                  R"(["execution_error",{"node_type":"VAEDecode"}],)"
                  R"(["execution_interrupted",{}]]}})",
                  "failed:ComfyUI execution error in unknown node: second"},
        EntryCase{
            "a memory error is named as one",
            R"({"status":{"status_str":"error","messages":[["execution_error",)"
            R"({"node_type":"VAEDecode","exception_message":"Allocation on device",)"
            R"("exception_type":"MemoryError"}]]}})",
            "failed:ComfyUI execution error in VAEDecode: Allocation on device (out of memory)"},
        EntryCase{"an entry that is no object", R"([1,2])", "not finished"}));

class FetchHistoryEntry : public ::testing::Test {
protected:
    KindedResult<HistoryEntryState> fetch(LoopbackReply reply) {
        LoopbackHttpServer fake([&](const LoopbackRequest& request) {
            m_path = request.target;
            return reply;
        });
        return fetch_history_entry(ComfyServer(fake.url(""), {.request = 300ms}), "p1");
    }
    std::string m_path;
};

TEST_F(FetchHistoryEntry, AMissingEntryIsNotFinishedNotAnError) {
    for (const LoopbackReply& reply :
         {LoopbackReply{.status = 404, .body = "no"}, LoopbackReply{.body = R"({"p2":{}})"}}) {
        const auto entry = fetch(reply);
        ASSERT_TRUE(entry.has_value()) << entry.error().message;
        EXPECT_EQ(describe(*entry), "not finished");
    }
    EXPECT_EQ(m_path, "/history/p1");
}

TEST_F(FetchHistoryEntry, ReadsTheEntryUnderThePromptId) {
    const auto entry = fetch({.body = R"({"p1":{"status":{"completed":true},)"
                                      R"("outputs":{"4":{"images":[{"filename":"x.png"}]}}}})"});
    ASSERT_TRUE(entry.has_value()) << entry.error().message;
    EXPECT_EQ(describe(*entry), "finished:4/x.png;");
}

TEST_F(FetchHistoryEntry, UnreadableAnswersAndTransportFailuresAreErrors) {
    for (const std::string body : {"<html>", "[]"}) {
        const auto entry = fetch({.body = body});
        ASSERT_FALSE(entry.has_value()) << body;
        EXPECT_TRUE(
            entry.error().message.starts_with("ComfyUI returned an unreadable /history response: "))
            << entry.error().message;
    }
    const auto stalled = fetch({.body = "{}", .stall = 2s});
    ASSERT_FALSE(stalled.has_value());
    EXPECT_TRUE(
        stalled.error().message.starts_with("ComfyUI history request failed: No response from "))
        << stalled.error().message;
    // The step's own words around it; the server's kind and record kept.
    EXPECT_EQ(stalled.error().kind, ErrorKind::Unavailable);
    EXPECT_NE(stalled.error().record.value_or("").find(R"("limit_s":0.3)"), std::string::npos)
        << stalled.error().record.value_or("");
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
