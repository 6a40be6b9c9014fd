// A named pipe under a document's name: an agent's read or write of it is
// answered at once with what it is, writes nothing over it, and no agent's
// later write, of that project or another, waits behind it.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"
#include "support/named_pipe.hpp"
#include "support/pipe_before_open.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// The refusal is immediate; a second is room for a loaded machine.
constexpr auto AT_ONCE = 1s;

struct PipeCall {
    const char* road;
    const char* pipe_name;
    const char* method;
    // The query (GET) or the content written (PUT).
    const char* query_or_content;
    friend void PrintTo(const PipeCall& call, std::ostream* out) { *out << call.road; }
};

class PipeRoutesTest : public BridgeTest, public ::testing::WithParamInterface<PipeCall> {
protected:
    PipeRoutesTest()
        : m_id(make_project()),
          m_other_id(make_project("Other")),
          m_pipe(project_folder(m_id) / GetParam().pipe_name) {}

    std::optional<testing::HttpReply> write(const std::string& project_id, const std::string& path,
                                            const std::string& content) {
        const std::string body =
            Json{{"project_id", project_id}, {"file_path", path}, {"content", content}}.dump();
        return m_calls.within(AT_ONCE, [this, body] { return call("PUT", "/v1/files", body); });
    }
    std::optional<testing::HttpReply> send(const PipeCall& pipe_call) {
        if (std::string_view(pipe_call.method) == "PUT") {
            return write(m_id, pipe_call.pipe_name, pipe_call.query_or_content);
        }
        const std::string target = "/v1/files?project_id=" + m_id +
                                   "&file_path=" + pipe_call.pipe_name + pipe_call.query_or_content;
        return m_calls.within(AT_ONCE, [this, target] { return call("GET", target); });
    }

    std::string m_id;
    std::string m_other_id;
    testing::NamedPipe m_pipe;
    // Ends before the bridge: hung calls are let go first.
    testing::PipeCalls m_calls{m_pipe};
};

TEST_P(PipeRoutesTest, IsRefusedAtOnceAndHoldsNoOtherWrite) {
    const auto refused = send(GetParam());
    EXPECT_TRUE(refused.has_value()) << "no answer within a second";
    if (refused) {
        EXPECT_EQ(refused->status, 400) << refused->body;
        const Json body = Json::parse(refused->body);
        EXPECT_EQ(body["error_code"], "invalid_input");
        EXPECT_EQ(body["message"],
                  "That path is a named pipe, not a regular file, so it can't be read or written "
                  "as a document. Pass the path of a regular file; list_projects with the "
                  "project_id shows the files the project holds.");
        EXPECT_EQ(body["data"], (Json{{"file_path", GetParam().pipe_name}}));
        EXPECT_TRUE(m_pipe.still_there());
    }

    for (const std::string& project_id : {m_id, m_other_id}) {
        const auto other = write(project_id, "other.md", "Other words.\n");
        ASSERT_TRUE(other.has_value()) << "a later write held, in project " << project_id;
        EXPECT_EQ(other->status, 200) << other->body;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, PipeRoutesTest,
    ::testing::Values(PipeCall{"read", "pipe.md", "GET", ""},
                      PipeCall{"read_with_paragraphs", "pipe.md", "GET",
                               "&include_paragraphs=true"},
                      PipeCall{"write_markdown", "pipe.md", "PUT", "New words.\n"},
                      PipeCall{"write_text", "pipe.txt", "PUT", "New words.\n"}),
    [](const auto& param_info) { return std::string(param_info.param.road); });

// A pipe renamed over the file after the bridge looked at the path and just
// before the read opens it: the read is answered at once, as the look answers.
class PipeSwappedInRoutesTest : public BridgeTest,
                                public ::testing::WithParamInterface<const char*> {
protected:
    PipeSwappedInRoutesTest() : m_id(make_project()), m_pipe(project_folder(m_id) / ".pipe") {}

    std::string m_id;
    testing::NamedPipe m_pipe;
    // Ends before the bridge: hung calls are let go first.
    testing::PipeCalls m_calls{m_pipe};
};

TEST_P(PipeSwappedInRoutesTest, IsRefusedAtOnce) {
    const std::string body =
        Json{{"project_id", m_id}, {"file_path", "scene.md"}, {"content", "Words.\n"}}.dump();
    ASSERT_EQ(call("PUT", "/v1/files", body).status, 200);
    testing::PipeBeforeOpen swap(project_folder(m_id) / "scene.md", m_pipe.path());
    const std::string target = "/v1/files?project_id=" + m_id + "&file_path=scene.md" + GetParam();
    const auto refused = m_calls.within(AT_ONCE, [this, target] { return call("GET", target); });
    ASSERT_TRUE(swap.swapped()) << "the file was never opened";
    ASSERT_TRUE(refused.has_value()) << "no answer within a second";
    EXPECT_EQ(refused->status, 400) << refused->body;
    const Json answer = Json::parse(refused->body);
    EXPECT_EQ(answer["message"],
              "That path is a named pipe, not a regular file, so it can't be read or written as "
              "a document. Pass the path of a regular file; list_projects with the project_id "
              "shows the files the project holds.");
    EXPECT_EQ(answer["data"], (Json{{"file_path", "scene.md"}}));
}

INSTANTIATE_TEST_SUITE_P(Reads, PipeSwappedInRoutesTest,
                         ::testing::Values("", "&include_paragraphs=true"),
                         [](const auto& param_info) {
                             return std::string(param_info.index == 0 ? "read"
                                                                      : "read_with_paragraphs");
                         });

}  // namespace
}  // namespace tolvane::mcp_socket
