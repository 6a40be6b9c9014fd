// A document's calls through the real command channel, in a real web view
// behind the page's shim and the real dispatcher: a long call, whose message
// crosses from the page in pieces, keeps its place before the calls the page
// sends after it, and an agent's write that reaches the bridge while it is
// crossing lands after it.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command_tables.hpp"
#include "app/dispatcher.hpp"
#include "app/shell_command_bridge.hpp"
#include "bridge_fixture.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "ipc/channel_window.hpp"
#include "project/dirty_timestamps.hpp"

namespace tolvane::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using nlohmann::json;
using View = bench::ChannelWindow::View;

// A long draft of `bytes` bytes, the same on both sides: the page's
// `longDraft(bytes)` and this.
constexpr const char* PAGE_HELPERS = R"js(
  window.longDraft = (bytes) => "A long draft. ".repeat(Math.ceil(bytes / 14)).slice(0, bytes);
  window.saveOf = (projectId, filePath, text) => ({
    projectId, filePath, jsonContent: JSON.stringify({ type: "doc", text }), markdownContent: text });
  // Each call's answer, {ok} or {err}.
  window.settled = async (calls) => (await Promise.allSettled(calls)).map((done) =>
    done.status === "fulfilled" ? { ok: done.value } : { err: String(done.reason?.message ?? done.reason) });
  return null;)js";

std::string long_draft(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "A long draft. ";
    text.resize(bytes);
    return text;
}

// A save's text over 64 KiB, and one over a megabyte, whose message crosses in pieces.
constexpr std::size_t OVER_64_KIB = 100 << 10;
constexpr std::size_t OVER_A_MEGABYTE = 3 << 19;

// How long a call may take to answer once nothing holds it.
constexpr auto PATIENCE = 20s;
// How long an agent's write has to reach the bridge and wait there.
constexpr auto ITS_WAY_TO_THE_BRIDGE = 300ms;

class ChannelOrder : public mcp_socket::BridgeTest {
protected:
    ChannelOrder() : m_id(make_project()) {
        m_state.manage(std::make_shared<project::DirtyTimestamps>());
        m_state.manage(std::shared_ptr<Runtime>(&m_runtime, [](Runtime*) {}));
    }
    void SetUp() override { ASSERT_TRUE(m_window.run(View::Channel, PAGE_HELPERS).has_value()); }

    // Runs `body` in the page; its value.
    json page(const std::string& body) {
        const auto value = m_window.run(View::Channel, body);
        EXPECT_TRUE(value.has_value()) << value.error();
        return value ? json::parse(*value) : json();
    }
    void save(const std::string& path, const std::string& text) {
        const json saved = page(
            "return await settled([window.__TOLVANE_IPC__.invoke("
            "\"save_file_with_dual_format\", saveOf(" +
            json(m_id).dump() + ", " + json(path).dump() + ", " + json(text).dump() + "))]);");
        ASSERT_TRUE(saved[0].contains("ok")) << saved.dump();
    }
    fs::path file(const std::string& path) const { return project_folder(m_id) / path; }
    void expect_holds(const std::string& path, const std::string& text) const {
        ASSERT_TRUE(fs::is_regular_file(file(path))) << path;
        const std::string held = testing::read_file(file(path));
        EXPECT_TRUE(held == text) << path << " holds " << held.substr(0, 80);
    }
    // Runs the main loop until `done` or for `limit`.
    template <class Done>
    void spin_until(Done done, std::chrono::milliseconds limit = PATIENCE) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            std::this_thread::sleep_for(1ms);
        }
    }
    // An agent's write of `path` through the bridge, started now on a thread of its own.
    std::future<testing::HttpReply> agent_writes(const std::string& path, const std::string& text) {
        const json body{{"project_id", m_id}, {"file_path", path}, {"content", text}};
        return std::async(std::launch::async,
                          [this, body] { return call("PUT", "/v1/files", body.dump()); });
    }
    // Sends a long save of `path` whose pieces after the first wait for
    // `window.letPiecesGo()`; returns once the window has taken its first piece.
    void start_held_save(const std::string& path, std::size_t bytes) {
        page(R"js(
          const channel = window.webkit.messageHandlers.tolvane;
          const post = channel.postMessage.bind(channel);
          const held = new Promise((resolve) => (window.letPiecesGo = resolve));
          let firstTaken;
          const taken = new Promise((resolve) => (firstTaken = resolve));
          let pieces = 0;
          channel.postMessage = (message) => {
            if (typeof message !== "object" || !("piece" in message)) return post(message);
            if (++pieces > 1) return held.then(() => post(message));
            return post(message).then((reply) => { firstTaken(); return reply; });
          };
          window.saving = settled([window.__TOLVANE_IPC__.invoke("save_file_with_dual_format",
            saveOf()js" +
             json(m_id).dump() + ", " + json(path).dump() + ", longDraft(" + std::to_string(bytes) +
             R"js()))]);
          await taken;
          return null;)js");
    }

    Runtime m_runtime{{.async_threads = 2, .blocking_threads = 2}};
    ManagedState m_state;
    Dispatcher m_dispatcher{all_commands(), m_state, m_runtime};
    ShellCommandBridge m_bridge{m_dispatcher};
    bench::ChannelWindow m_window{m_bridge};
    std::string m_id;
};

// The call the page sends right after the long save, and what the project holds after both.
struct Expected {
    std::string path;
    // nullopt: nothing is there; "long": the long save's text.
    std::optional<std::string> text;
};
struct OrderRow {
    const char* name;
    std::size_t bytes;
    std::string saved_path;  // saved with "First draft." first, then with the long text
    std::string next;        // the name of the call sent next
    json (*next_arguments)(const std::string& project_id);
    std::vector<Expected> expected;
    // Whether the next call answers with the long text as the file's content.
    bool reads_the_long_text = false;
};

constexpr const char* LONG = "long";

json delete_of(const std::string& id, const std::string& path) {
    return {{"projectId", id}, {"nodePath", path}};
}
json read_of(const std::string& id, const std::string& path) {
    return {{"projectId", id}, {"filePath", path}};
}

void PrintTo(const OrderRow& row, std::ostream* out) {
    *out << row.next << " after a save of " << row.bytes << " bytes";
}

class LongCallOrder : public ChannelOrder, public ::testing::WithParamInterface<OrderRow> {};

TEST_P(LongCallOrder, TheCallSentAfterALongSaveRunsAfterIt) {
    const OrderRow& row = GetParam();
    save(row.saved_path, "First draft.");
    const json answers = page(
        "const ipc = window.__TOLVANE_IPC__; return await settled([ipc.invoke("
        "\"save_file_with_dual_format\", saveOf(" +
        json(m_id).dump() + ", " + json(row.saved_path).dump() + ", longDraft(" +
        std::to_string(row.bytes) + "))), ipc.invoke(" + json(row.next).dump() + ", " +
        row.next_arguments(m_id).dump() + ")]);");
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_TRUE(answers[0].contains("ok")) << answers[0].dump().substr(0, 200);
    ASSERT_TRUE(answers[1].contains("ok")) << answers[1].dump().substr(0, 200);
    const std::string long_text = long_draft(row.bytes);
    if (row.reads_the_long_text) {
        EXPECT_TRUE(answers[1]["ok"]["content"] == long_text)
            << "the read answered " << answers[1]["ok"]["content"].dump().substr(0, 80);
    }
    for (const Expected& expected : row.expected) {
        if (!expected.text) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(file(expected.path))))
                << expected.path << " came back";
            continue;
        }
        expect_holds(expected.path, *expected.text == LONG ? long_text : *expected.text);
    }
}

// Each row at both sizes: over the pieces of 64 KiB and over those of a megabyte.
std::vector<OrderRow> rows() {
    const OrderRow calls[] = {
        {"Delete",
         0,
         "a.md",
         "delete_tree_node",
         [](const std::string& id) { return delete_of(id, "a.md"); },
         {{"a.md", std::nullopt}}},
        {"Rename",
         0,
         "a.md",
         "update_tree_node",
         [](const std::string& id) {
             return json{{"projectId", id}, {"oldPath", "a.md"}, {"newName", "b.md"}};
         },
         {{"a.md", std::nullopt}, {"b.md", LONG}}},
        {"FolderDelete",
         0,
         "d/a.md",
         "delete_tree_node",
         [](const std::string& id) { return delete_of(id, "d"); },
         {{"d", std::nullopt}}},
        {"Save",
         0,
         "a.md",
         "save_file_with_dual_format",
         [](const std::string& id) {
             return json{{"projectId", id},
                         {"filePath", "a.md"},
                         {"jsonContent", R"({"type":"doc","text":"Short draft."})"},
                         {"markdownContent", "Short draft."}};
         },
         {{"a.md", "Short draft."}}},
        {"Read",
         0,
         "a.md",
         "get_file_content",
         [](const std::string& id) { return read_of(id, "a.md"); },
         {{"a.md", LONG}},
         true},
    };
    std::vector<OrderRow> all;
    for (const std::size_t bytes : {OVER_64_KIB, OVER_A_MEGABYTE}) {
        for (OrderRow row : calls) {
            row.bytes = bytes;
            all.push_back(row);
        }
    }
    return all;
}

std::string row_name(const ::testing::TestParamInfo<OrderRow>& info) {
    return std::string(info.param.name) +
           (info.param.bytes == OVER_64_KIB ? "Over64KiB" : "OverAMegabyte");
}

INSTANTIATE_TEST_SUITE_P(Calls, LongCallOrder, ::testing::ValuesIn(rows()), row_name);

TEST_F(ChannelOrder, AnAgentsWriteDuringALongSaveLandsAfterIt) {
    save("a.md", "First draft.");
    start_held_save("a.md", OVER_A_MEGABYTE);
    // The window has the save's first piece; the agent's write reaches the bridge now.
    auto agent = agent_writes("a.md", "The agent's draft.\n");
    spin_until([&] { return agent.wait_for(0ms) == std::future_status::ready; },
               ITS_WAY_TO_THE_BRIDGE);
    const json saved = page("window.letPiecesGo(); return await window.saving;");
    EXPECT_TRUE(saved[0].contains("ok")) << saved.dump().substr(0, 200);
    spin_until([&] { return agent.wait_for(0ms) == std::future_status::ready; });
    ASSERT_EQ(agent.wait_for(0ms), std::future_status::ready) << "the agent's write never answered";
    const testing::HttpReply reply = agent.get();
    EXPECT_EQ(reply.status, 200) << reply.body;
    expect_holds("a.md", "The agent's draft.\n");
}

// The page goes away with a long save half sent: nothing holds the agent's write after it.
TEST_F(ChannelOrder, AnAgentsWriteIsNotHeldByAPageThatWentAwayMidCall) {
    save("a.md", "First draft.");
    start_held_save("a.md", OVER_A_MEGABYTE);
    auto agent = agent_writes("a.md", "The agent's draft.\n");
    page("setTimeout(() => location.reload(), 0); return null;");
    spin_until([&] { return agent.wait_for(0ms) == std::future_status::ready; });
    ASSERT_EQ(agent.wait_for(0ms), std::future_status::ready) << "the agent's write never answered";
    const testing::HttpReply reply = agent.get();
    EXPECT_EQ(reply.status, 200) << reply.body;
    expect_holds("a.md", "The agent's draft.\n");
}

}  // namespace
}  // namespace tolvane::app

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("tests_channel_order: no display (run it under Xvfb)\n", stderr);
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
