// "Load to ComfyUI" and the status read behind the workflow rows, against the
// image server stand-in and a library in a temporary application folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_client/comfy_log.hpp"
#include "comfy_client/settings_store.hpp"
#include "comfy_workflows/builtin.hpp"
#include "comfy_workflows/push_status.hpp"
#include "comfy_workflows/sha256_hex.hpp"
#include "comfy_workflows/ui_format.hpp"
#include "comfy_workflows/workflow_library.hpp"
#include "comfy_workflows/workflow_push.hpp"
#include "comfy_workflows/workflow_validation.hpp"
#include "comfyui/comfy_standin.hpp"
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

// Limits a loaded machine cannot miss; the one test that waits out the quick
// limit on purpose brings it down to SILENCE_LIMITS.
constexpr ServerTimeouts LIMITS{.request = 5s, .quick = 5s, .transfer = 5s};
constexpr ServerTimeouts SILENCE_LIMITS{.request = 5s, .quick = 1s, .transfer = 5s};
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

    ComfyPushStatus status(ServerTimeouts limits = LIMITS) {
        return workflow_push_status(m_app.path(), own_thread_executor(), limits);
    }
    KindedResult<ComfyPushResult> push(std::string_view id) {
        return push_workflow(m_app.path(), id, own_thread_executor(), LIMITS);
    }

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

TEST_P(RefusedAddress, BothCommandsStopBeforeAnyRequest) {
    set_base(GetParam().base);
    const ComfyPushStatus read = status();
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, GetParam().sentence);
    EXPECT_TRUE(read.entries.empty());
    const auto pushed = push(IMAGE_BUILTIN);
    ASSERT_FALSE(pushed.has_value());
    EXPECT_EQ(pushed.error().message, GetParam().sentence);
    EXPECT_TRUE(requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedAddress,
    ::testing::Values(RefusedBase{"only white space", " \t\u3000 ",
                                  "Set the instance address first, then try again."},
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
         .body = json::array({"  " + remote_workflow_file(library_entry(first).info) + "\n", upper})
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
    const ComfyPushStatus read = status(SILENCE_LIMITS);
    ASSERT_TRUE(read.ok) << read.error.value_or("");
    EXPECT_EQ(state_of(read, gone), ComfyRemoteWorkflowState::Absent);
    EXPECT_EQ(state_of(read, silent), ComfyRemoteWorkflowState::Stale);
    const std::string lines = log.text();
    const std::string warning =
        "could not read a pushed workflow back — treating it as out of date";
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

TEST_F(PushFixture, StaleCopyIsRewrittenThenCurrentThenLeftAlone) {
    place_copy(IMAGE_BUILTIN, "an older digest");
    EXPECT_EQ(state_of(status(), IMAGE_BUILTIN), ComfyRemoteWorkflowState::Stale);

    m_standin->server().request_log().clear();
    const auto pushed = push(IMAGE_BUILTIN);
    ASSERT_TRUE(pushed.has_value()) << pushed.error().message;
    EXPECT_EQ(pushed->outcome, ComfyPushOutcome::Loaded);
    EXPECT_EQ(pushed->file, "tolvane/flux-2-text-to-image-built-in-flux2-txt2img.json");
    const std::vector<std::string> sent = requests();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), "GET " + route_of(IMAGE_BUILTIN));
    EXPECT_EQ(sent.back(), "POST " + route_of(IMAGE_BUILTIN));
    for (std::size_t i = 1; i + 1 < sent.size(); ++i) {
        EXPECT_TRUE(sent[i].starts_with("GET /object_info/")) << sent[i];
    }
    const auto written = m_standin->user_data().read(store_path(IMAGE_BUILTIN));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(pushed_source_sha256(*written), sha256_hex(library_entry(IMAGE_BUILTIN).api_json));
    EXPECT_TRUE(written->starts_with("{\n  \"")) << "two-space indentation";

    EXPECT_EQ(state_of(status(), IMAGE_BUILTIN), ComfyRemoteWorkflowState::Current);

    m_standin->server().request_log().clear();
    const auto again = push(IMAGE_BUILTIN);
    ASSERT_TRUE(again.has_value()) << again.error().message;
    EXPECT_EQ(again->outcome, ComfyPushOutcome::AlreadyLoaded);
    EXPECT_EQ(requests(), std::vector<std::string>{"GET " + route_of(IMAGE_BUILTIN)});
}

TEST_F(PushFixture, VideoWorkflowsAreRefusedBeforeAnyRequest) {
    std::string video_id;
    for (const auto& entry : builtin_registry()) {
        if (entry.info.bindings.output_kind == "video") video_id = entry.info.id;
    }
    ASSERT_FALSE(video_id.empty()) << "a built-in video workflow";
    const auto pushed = push(video_id);
    ASSERT_FALSE(pushed.has_value());
    EXPECT_EQ(pushed.error().message,
              "Load to ComfyUI cannot represent video workflows yet — their autogrow "
              "(ref_images.*) and dynamic-combo (SaveVideo codec) inputs are dropped by the "
              "converter. Export the API file from the library instead.");
    EXPECT_TRUE(requests().empty());
}

TEST_F(PushFixture, FortyNodesOfThreeClassesAskForThreeSchemas) {
    const std::string id = import("Forty", graph_of_three_classes(20));
    const auto pushed = push(id);
    ASSERT_TRUE(pushed.has_value()) << pushed.error().message;
    std::vector<std::string> schemas;
    for (const std::string& request : requests()) {
        if (request.starts_with("GET /object_info/")) schemas.push_back(request);
    }
    // The requests run side by side, so they arrive in any order.
    std::sort(schemas.begin(), schemas.end());
    EXPECT_EQ(schemas, (std::vector<std::string>{"GET /object_info/CLIPTextEncode",
                                                 "GET /object_info/EmptyLatentImage",
                                                 "GET /object_info/SaveImage"}));
}

TEST_F(PushFixture, AGraphInsideAPromptEnvelopeIsConvertedFromTheInnerGraph) {
    const std::string inner = graph_of_three_classes(1);
    const std::string id = import("Envelope", R"({"client_id":"abc","prompt":)" + inner + "}");
    const auto pushed = push(id);
    ASSERT_TRUE(pushed.has_value()) << pushed.error().message;
    const auto written = m_standin->user_data().read(store_path(id));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(json::parse(*written)["nodes"].size(), json::parse(inner).size());
}

TEST_F(PushFixture, AWriteRefusedWithAnEmptyBodyEndsAfterTheColon) {
    m_standin->server().faults().set("POST", route_of(IMAGE_BUILTIN), {.status = 500});
    const auto pushed = push(IMAGE_BUILTIN);
    ASSERT_FALSE(pushed.has_value());
    EXPECT_EQ(pushed.error().message, "ComfyUI refused to save '" + store_path(IMAGE_BUILTIN) +
                                          "' (500 Internal Server Error): ");
}

TEST_F(PushFixture, AMissingSchemaNamesTheClass) {
    const std::string id = import("Unknown node", [] {
        json graph = json::parse(graph_of_three_classes(1));
        graph["50"] = {{"class_type", "NoSuchNode"}, {"inputs", json::object()}};
        return graph.dump();
    }());
    const auto pushed = push(id);
    ASSERT_FALSE(pushed.has_value());
    EXPECT_EQ(pushed.error().message,
              "This ComfyUI has no node class 'NoSuchNode', so Tolvane can't build an openable "
              "workflow from it. Install the node pack it comes from, then try again.");
    for (const std::string& request : requests()) EXPECT_FALSE(request.starts_with("POST"));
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
    EXPECT_EQ(classes.error(),
              "Node client_id has no class_type — this isn't an API-format workflow.");
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
