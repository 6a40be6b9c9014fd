// An agent's write or delete of a document through the bridge takes its turn
// in the document's order with the window's saves: held behind the work the
// window sent before it, it lands after that work, never under it, and holds
// no other document meanwhile.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"
#include "infra/runtime.hpp"
#include "project/document_order.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::mcp_socket {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
namespace fs = std::filesystem;

struct AgentCall {
    const char* name;
    const char* method;
    Json (*body)(const std::string& project_id);
    // What a.md holds once both have landed; nullopt: it is gone.
    std::optional<std::string> left;
};

class FileOrderTest : public BridgeTest {
protected:
    FileOrderTest() : m_id(make_project()) {}

    std::string m_id;
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 1}};
};

class AgentCallOrderTest : public FileOrderTest, public ::testing::WithParamInterface<AgentCall> {};

TEST_P(AgentCallOrderTest, AnAgentsCallLandsAfterTheWindowsWorkSentBeforeIt) {
    const fs::path file = project_folder(m_id) / "a.md";
    testing::write_file(file, "First draft.\n");
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    // The window's save of the document, sent first and slow to land.
    const std::string key = project::document_key(m_id, "a.md");
    Task<void> window =
        project::document_queues().post(key, m_runtime.blocking_executor(), [file, opened] {
            opened.wait();
            testing::write_file(file, "The window's save.\n");
        });

    auto agent = std::async(std::launch::async, [&] {
        return call(GetParam().method, "/v1/files", GetParam().body(m_id).dump());
    });
    // Until the agent's call waits its turn, or has answered without waiting.
    while (project::document_queues().pending(key) < 2 &&
           agent.wait_for(1ms) != std::future_status::ready) {
    }
    gate.set_value();
    const testing::HttpReply reply = agent.get();
    EXPECT_EQ(reply.status, 200) << reply.body;
    ASSERT_TRUE(window.get());
    if (GetParam().left) {
        EXPECT_EQ(testing::read_file(file), *GetParam().left);
    } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    }
}

// Held in its work (here its change notification, which waits for the
// window), an agent's write or delete of one project holds no other project's
// read of its paragraphs.
TEST_P(AgentCallOrderTest, InItsWorkItHoldsNoOtherProjectsParagraphRead) {
    testing::write_file(project_folder(m_id) / "a.md", "First draft.\n");
    const std::string other = make_project("Other");
    testing::write_file(project_folder(other) / "b.md", "Another story.\n");
    m_host->hold_emits();
    auto agent = std::async(std::launch::async, [&] {
        return call(GetParam().method, "/v1/files", GetParam().body(m_id).dump());
    });
    // Declared after the call, so that it goes first: a failed check does not leave the call held.
    struct Release {
        RecordingBridgeHost& host;
        ~Release() { host.release_emits(); }
    } release{*m_host};
    ASSERT_TRUE(m_host->wait_for_held_emits(1, 10s)) << "the call never reached its notification";

    auto read = std::async(std::launch::async, [&] {
        return call("GET",
                    "/v1/files?project_id=" + other + "&file_path=b.md&include_paragraphs=true");
    });
    const bool answered = read.wait_for(10s) == std::future_status::ready;
    m_host->release_emits();
    ASSERT_TRUE(answered) << "the read waited for the other project's call";
    const testing::HttpReply answer = read.get();
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(Json::parse(answer.body).at("paragraphs").size(), 1u) << answer.body;
    EXPECT_EQ(agent.get().status, 200);
}

// A write converts its markdown before it takes the file lock: when a read of
// the document's paragraphs gave it its first sidecar meanwhile, the
// paragraphs the write leaves as they were keep the ids that read answered.
TEST_F(FileOrderTest, AWriteKeepsTheIdsAReadGaveTheDocumentMeanwhile) {
    testing::write_file(project_folder(m_id) / "a.md", "Kept.\n\nChanged.\n");
    CallGate& lookups = m_host->activity_lookups();
    lookups.hold();
    auto write = std::async(std::launch::async, [&] {
        const Json body{
            {"project_id", m_id}, {"file_path", "a.md"}, {"content", "Kept.\n\nChanged again.\n"}};
        return call("PUT", "/v1/files", body.dump());
    });
    // Declared after the call, so that it goes first: a failed check does not leave the call held.
    struct Release {
        CallGate& gate;
        ~Release() { gate.release(); }
    } release{lookups};
    ASSERT_TRUE(lookups.wait_for_held(1, 10s)) << "the write never came to its save";

    const testing::HttpReply read =
        call("GET", "/v1/files?project_id=" + m_id + "&file_path=a.md&include_paragraphs=true");
    ASSERT_EQ(read.status, 200) << read.body;
    const Json kept = Json::parse(read.body).at("paragraphs").at(0);
    lookups.release();
    const testing::HttpReply written = write.get();
    ASSERT_EQ(written.status, 200) << written.body;
    EXPECT_EQ(Json::parse(written.body).at("paragraphs").at(0), kept) << written.body;
}

TEST_F(FileOrderTest, AWriteWaitingItsTurnHoldsNoOtherDocument) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    const std::string key = project::document_key(m_id, "a.md");
    Task<void> window = project::document_queues().post(key, m_runtime.blocking_executor(),
                                                        [opened] { opened.wait(); });
    const auto write = [&](const char* name) {
        return std::async(std::launch::async, [this, name] {
            const Json body{{"project_id", m_id}, {"file_path", name}, {"content", "Agent.\n"}};
            return call("PUT", "/v1/files", body.dump());
        });
    };
    auto held = write("a.md");
    while (project::document_queues().pending(key) < 2 &&
           held.wait_for(1ms) != std::future_status::ready) {
    }
    auto other = write("b.md");
    // Declared last, so that it goes first: a failed check does not leave the calls waiting.
    struct Release {
        std::promise<void>& gate;
        ~Release() { gate.set_value(); }
    } release{gate};

    ASSERT_EQ(other.wait_for(10s), std::future_status::ready)
        << "b.md waited for the window's save of a.md";
    EXPECT_EQ(other.get().status, 200);
    EXPECT_EQ(testing::read_file(project_folder(m_id) / "b.md"), "Agent.\n");
    EXPECT_EQ(held.wait_for(0s), std::future_status::timeout) << "a.md landed under the save";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, AgentCallOrderTest,
    ::testing::Values(AgentCall{"WriteFile", "PUT",
                                [](const std::string& id) {
                                    return Json{{"project_id", id},
                                                {"file_path", "./a.md"},
                                                {"content", "The agent's text.\n"}};
                                },
                                "The agent's text.\n"},
                      AgentCall{"DeletePath", "DELETE",
                                [](const std::string& id) {
                                    return Json{{"project_id", id}, {"path", "a.md"}};
                                },
                                std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::mcp_socket
