// The status read behind the workflow rows ("Load to ComfyUI"), against the
// image server stand-in and a library in a temporary application folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_log.hpp"
#include "comfyui/comfy_standin.hpp"
#include "imagegen/comfy/builtin.hpp"
#include "imagegen/comfy/push_status.hpp"
#include "imagegen/comfy/settings_store.hpp"
#include "imagegen/comfy/sha256_hex.hpp"
#include "imagegen/comfy/ui_format.hpp"
#include "imagegen/comfy/workflow_library.hpp"
#include "imagegen/comfy/workflow_validation.hpp"
#include "infra/json/codec.hpp"
#include "infra/own_thread_executor.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using standins::BreakAnswer;
using standins::Fault;
using tolvane::testing::TempDir;

constexpr ServerTimeouts SHORT{.request = 2s, .quick = 300ms, .transfer = 2s};
constexpr std::string_view IMAGE_BUILTIN = "builtin:flux2-txt2img";

// Spends a scripted delay by running the test's action instead of waiting,
// so that something can change on disk exactly while a request is held.
class ActionTimer final : public standins::DelayTimer {
public:
    std::function<void()> action;
    void wait(std::chrono::milliseconds, const standins::StopSignal&) override {
        if (action) action();
    }
};

// `count` prompt nodes and as many latents, one of them the tagged prompt,
// and one save node: three classes.
std::string graph_of_three_classes(int count) {
    json graph = json::object();
    for (int i = 0; i < count; ++i) {
        graph[std::to_string(2 * i + 1)] = {{"class_type", "CLIPTextEncode"},
                                            {"inputs", {{"text", "a street"}}}};
        graph[std::to_string(2 * i + 2)] = {{"class_type", "EmptyLatentImage"},
                                            {"inputs", {{"width", 64}, {"height", 64}}}};
    }
    graph["1"]["_meta"] = {{"title", "tol:positive"}};
    graph["999"] = {{"class_type", "SaveImage"}, {"inputs", {{"filename_prefix", "x"}}}};
    return graph.dump();
}

class PushFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_timer = std::make_shared<ActionTimer>();
        auto standin = standins::comfyui::ComfyStandin::start({.delay_timer = m_timer});
        ASSERT_TRUE(standin.has_value()) << standin.error().display();
        m_standin = std::move(*standin);
        set_base(m_standin->base_url());
    }

    void set_base(const std::string& base) {
        tolvane::testing::write_file(m_app / "comfy_settings.json",
                                     json{{"enabled", true}, {"baseUrl", base}}.dump());
    }

    ComfyPushStatus status() { return workflow_push_status(m_app.path(), own_thread_executor(), SHORT); }

    LibraryWorkflow library_entry(std::string_view id) {
        auto read = read_workflow(m_app.path(), id);
        EXPECT_TRUE(read.has_value()) << (read ? "" : read.error());
        return read.value_or(LibraryWorkflow{});
    }
    std::string store_path(std::string_view id) {
        return "workflows/" + remote_workflow_file(library_entry(id).info);
    }
    // The request path of a file route: the store path as one segment.
    std::string route_of(std::string_view id) {
        std::string path = store_path(id);
        std::string encoded;
        for (char c : path) encoded += c == '/' ? std::string("%2F") : std::string(1, c);
        return "/userdata/" + encoded;
    }
    void place_copy(std::string_view id, const json& stamp) {
        const json document = {{"extra", {{"tolvane", {{"sourceSha256", stamp}}}}}};
        m_standin->user_data().write(store_path(id), document.dump(2), true);
    }
    void place_current_copy(std::string_view id) {
        place_copy(id, sha256_hex(library_entry(id).api_json));
    }
    ComfyRemoteWorkflowState state_of(const ComfyPushStatus& read, std::string_view id) {
        for (const auto& entry : read.entries) {
            if (entry.workflow_id == id) return entry.state;
        }
        ADD_FAILURE() << "no entry for " << id;
        return ComfyRemoteWorkflowState::Absent;
    }
    std::vector<std::string> requests() {
        std::vector<std::string> out;
        for (const auto& entry : m_standin->server().request_log().entries()) {
            out.push_back(entry.method + " " + entry.path);
        }
        return out;
    }
    std::string import(const std::string& name, const std::string& api_json) {
        auto imported = import_workflow(m_app.path(), name, api_json, std::nullopt);
        EXPECT_TRUE(imported.has_value()) << (imported ? "" : imported.error());
        return imported ? imported->id : std::string();
    }

    TempDir m_app;
    std::shared_ptr<ActionTimer> m_timer;
    std::unique_ptr<standins::comfyui::ComfyStandin> m_standin;
};

struct RefusedBase {
    std::string what;
    std::string base;
    std::string sentence;
};

void PrintTo(const RefusedBase& c, std::ostream* out) {
    *out << c.what;
}

class RefusedAddress : public PushFixture, public ::testing::WithParamInterface<RefusedBase> {};

TEST_P(RefusedAddress, StopsBeforeAnyRequest) {
    set_base(GetParam().base);
    const ComfyPushStatus read = status();
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, GetParam().sentence);
    EXPECT_TRUE(read.entries.empty());
    EXPECT_TRUE(requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedAddress,
    ::testing::Values(
        RefusedBase{"only white space", " \t\u3000 ", "Set the instance address first, then try again."},
        RefusedBase{"user information", "http://me:secret@127.0.0.1:1",
                    "Credentials in the server address are not supported"}));

TEST_F(PushFixture, ListingWithoutUserdataApiIsNotOk) {
    m_standin->server().faults().set("GET", "/userdata", {.status = 404, .body = "\"x\""});
    const ComfyPushStatus read = status();
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, m_standin->base_url() +
                              " has no /userdata API — update ComfyUI to load workflows onto it.");
    EXPECT_TRUE(read.entries.empty());
}

TEST_F(PushFixture, AnObjectListingLeavesEveryWorkflowAbsent) {
    place_current_copy(IMAGE_BUILTIN);
    m_standin->server().faults().set("GET", "/userdata",
                                     {.status = 200, .body = R"({"tolvane/x.json":true})"});
    const ComfyPushStatus read = status();
    ASSERT_TRUE(read.ok) << read.error.value_or("");
    const auto library = list_all_workflows(m_app.path());
    ASSERT_TRUE(library.has_value());
    ASSERT_EQ(read.entries.size(), library->size());
    for (std::size_t i = 0; i < library->size(); ++i) {
        EXPECT_EQ(read.entries[i].workflow_id, (*library)[i].id) << "library order";
        EXPECT_EQ(read.entries[i].state, ComfyRemoteWorkflowState::Absent);
    }
    EXPECT_EQ(requests().size(), 1u) << "nothing unlisted is read back";
}

TEST_F(PushFixture, ListedNamesMatchTrimmedButNotInAnotherCase) {
    const std::string first = import("Street at Night (wide)", graph_of_three_classes(1));
    const std::string second = import("Second", graph_of_three_classes(1));
    place_current_copy(first);
    place_current_copy(second);
    std::string upper = remote_workflow_file(library_entry(second).info);
    upper[0] = 'T';
    m_standin->server().faults().set(
        "GET", "/userdata",
        {.status = 200,
         .body = json::array({"  " + remote_workflow_file(library_entry(first).info) + "\n",
                              upper})
                     .dump()});
    const ComfyPushStatus read = status();
    ASSERT_TRUE(read.ok) << read.error.value_or("");
    EXPECT_EQ(state_of(read, first), ComfyRemoteWorkflowState::Current);
    EXPECT_EQ(state_of(read, second), ComfyRemoteWorkflowState::Absent);
}

TEST_F(PushFixture, ReadBackMissingIsAbsentAndSilenceIsStaleWithOneWarning) {
    const std::string gone = import("Gone", graph_of_three_classes(1));
    const std::string silent = import("Silent", graph_of_three_classes(1));
    place_current_copy(gone);
    place_current_copy(silent);
    m_standin->server().faults().set("GET", route_of(gone), {.status = 404, .body = "\"x\""});
    m_standin->server().faults().set("GET", route_of(silent),
                                     {.break_answer = BreakAnswer::NeverAnswer});
    ComfyLog log;
    const ComfyPushStatus read = status();
    ASSERT_TRUE(read.ok) << read.error.value_or("");
    EXPECT_EQ(state_of(read, gone), ComfyRemoteWorkflowState::Absent);
    EXPECT_EQ(state_of(read, silent), ComfyRemoteWorkflowState::Stale);
    const std::string lines = log.text();
    const std::string warning = "could not read a pushed workflow back — treating it as out of date";
    ASSERT_NE(lines.find(warning), std::string::npos) << lines;
    EXPECT_EQ(lines.find(warning), lines.rfind(warning)) << lines;
    EXPECT_NE(lines.find(silent), std::string::npos) << "the warning names the workflow";
}

TEST_F(PushFixture, CopiesWithoutAUsableStampAreStale) {
    const std::string not_json = import("Not JSON", graph_of_three_classes(1));
    const std::string numeric = import("Numeric", graph_of_three_classes(1));
    m_standin->user_data().write(store_path(not_json), "<html>", true);
    place_copy(numeric, 42);
    const ComfyPushStatus read = status();
    ASSERT_TRUE(read.ok) << read.error.value_or("");
    EXPECT_EQ(state_of(read, not_json), ComfyRemoteWorkflowState::Stale);
    EXPECT_EQ(state_of(read, numeric), ComfyRemoteWorkflowState::Stale);
}

TEST_F(PushFixture, ALibraryFolderThatVanishedAfterTheListingIsStale) {
    const std::string id = import("Vanishing", graph_of_three_classes(1));
    place_current_copy(id);
    // The read back is held while the folder goes, after the library was listed.
    m_standin->server().faults().set("GET", route_of(id), {.delay = 1ms, .count = 1});
    m_timer->action = [this, id] { std::filesystem::remove_all(m_app / "comfy_workflows" / id); };
    const ComfyPushStatus read = status();
    ASSERT_TRUE(read.ok) << read.error.value_or("");
    EXPECT_EQ(state_of(read, id), ComfyRemoteWorkflowState::Stale);
}

// An envelope of more than two members is not unwrapped: its members are
// taken as nodes, and the first without a class names itself.
TEST(PromptEnvelope, OnlyAnObjectOfAtMostTwoMembersIsUnwrapped) {
    const json graph = json::parse(graph_of_three_classes(1));
    EXPECT_EQ(unwrap_prompt_envelope(json{{"prompt", graph}, {"client_id", "c"}}), graph);
    const json crowded = {{"prompt", graph}, {"client_id", "c"}, {"extra_data", json::object()}};
    EXPECT_EQ(unwrap_prompt_envelope(crowded), crowded);
    const auto classes = graph_class_types(unwrap_prompt_envelope(crowded));
    ASSERT_FALSE(classes.has_value());
    EXPECT_EQ(classes.error(), "Node client_id has no class_type — this isn't an API-format workflow.");
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
