// Creating a workflow from the wizard's choices against a loopback instance:
// which node classes are asked about, which answers stop the creation, and
// what lands in the library.

#include "comfy_workflows/workflow_creation.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_client/comfy_log.hpp"
#include "comfy_client/settings_store.hpp"
#include "comfy_workflows/workflow_library.hpp"
#include "support/loopback_http_server.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using tolvane::testing::LoopbackHttpServer;
using tolvane::testing::LoopbackReply;
using tolvane::testing::LoopbackRequest;
using tolvane::testing::read_file;
using tolvane::testing::TempDir;

// The stalling case holds its answer for 2s, far past each of these limits, so the client gives up
// while the server is still waiting, whichever limit governs the probe.
constexpr ServerTimeouts SHORT{.request = 500ms, .quick = 300ms, .transfer = 500ms};

ComfyCreateWorkflowInput flux2(std::vector<std::string> slots = {}) {
    return {.name = "My FLUX",
            .family = " flux2 ",
            .unet_name = "flux2_dev.safetensors",
            .clip_name = "mistral.safetensors",
            .vae_name = "flux2_vae.safetensors",
            .ref_slots = std::move(slots)};
}

// The key "x" is none of the classes asked about. What counts as present is an object with
// something in it, not an entry under the requested name.
const LoopbackReply PRESENT{.body = R"({"x":{"input":{}}})"};
const LoopbackReply MISSING{.body = "{}"};

// One row: the wizard's input, the instance's scripted answers and the outcome expected from them.
struct CreateCase {
    std::string what;
    ComfyCreateWorkflowInput input;
    // Answers by class; a class not listed is present.
    std::map<std::string, LoopbackReply> answers;
    // Full request targets in order, compared as a whole list, so an extra, missing or repeated
    // probe fails the case.
    std::vector<std::string> probed;
    std::string error;   // empty: created
    std::string logged;  // a WARN line the probe leaves, when any
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CreateCase; failures then show the description instead of raw bytes.
void PrintTo(const CreateCase& c, std::ostream* out) {
    *out << c.what;
}

class CreateWorkflow : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateWorkflow, ProbesThenStores) {
    const CreateCase& c = GetParam();
    // Cutting the 13 characters of the prefix turns "/object_info/Flux2Scheduler" into
    // "Flux2Scheduler", the key used in the answers map.
    LoopbackHttpServer fake([&](const LoopbackRequest& request) {
        const std::string name = request.target.substr(std::string("/object_info/").size());
        const auto found = c.answers.find(name);
        return found == c.answers.end() ? PRESENT : found->second;
    });
    TempDir dir;
    // create_workflow receives a folder and no address, so the loopback URL has to be saved in the
    // settings before the call.
    ASSERT_TRUE(save_settings(dir.path(), {.base_url = fake.url("")}));
    // Made before the call whose lines it has to show.
    ComfyLog log;
    const auto created = create_workflow(dir.path(), c.input, SHORT);

    std::vector<std::string> probed;
    for (const LoopbackRequest& request : fake.requests()) {
        EXPECT_EQ(request.method, "GET");
        probed.push_back(request.target);
    }
    EXPECT_EQ(probed, c.probed);
    // An empty expectation skips the check; it does not claim that the log stayed silent.
    if (!c.logged.empty()) {
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
    // Imports are listed ahead of the built-ins, so the front entry alone tells whether something
    // was stored in this fresh folder.
    const auto listed = list_all_workflows(dir.path());
    if (!c.error.empty()) {
        ASSERT_FALSE(created.has_value());
        EXPECT_EQ(created.error(), c.error);
        // A built-in at the front means the refused creation left no workflow behind.
        EXPECT_TRUE(listed->front().builtin);
        return;
    }
    ASSERT_TRUE(created.has_value()) << created.error();
    EXPECT_EQ(listed->front().id, created->id);
    EXPECT_FALSE(created->builtin);
}

// The sentence names the class that was found missing; the ReferenceLatent case expects the same
// wording with its own class.
const std::string MISSING_SCHEDULER =
    "This ComfyUI doesn't have the FLUX.2 nodes — 'Flux2Scheduler' isn't installed. Update the "
    "instance (Manager → Update ComfyUI), then create the workflow again.";

// Two kinds of bad answer are kept apart. A readable "{}" with a normal status means the class is
// absent and stops the creation, before any later class is asked about. A 500, a non-JSON body or
// a timeout proves nothing, so a warning is logged and the workflow is still created. Tests are
// named by index because the descriptions hold spaces and punctuation, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateWorkflow,
    ::testing::Values(
        CreateCase{"FLUX.2 without slots asks about the scheduler only",
                   flux2(),
                   {},
                   {"/object_info/Flux2Scheduler"},
                   "",
                   ""},
        CreateCase{"FLUX.2 with slots asks about the reference node too",
                   flux2({"location"}),
                   {},
                   {"/object_info/Flux2Scheduler", "/object_info/ReferenceLatent"},
                   "",
                   ""},
        CreateCase{"an empty answer for the scheduler stops it",
                   flux2({"subject"}),
                   {{"Flux2Scheduler", MISSING}},
                   {"/object_info/Flux2Scheduler"},
                   MISSING_SCHEDULER,
                   ""},
        CreateCase{"an empty answer for the reference node stops it",
                   flux2({"subject"}),
                   {{"ReferenceLatent", MISSING}},
                   {"/object_info/Flux2Scheduler", "/object_info/ReferenceLatent"},
                   "This ComfyUI doesn't have the FLUX.2 nodes — 'ReferenceLatent' isn't "
                   "installed. Update the instance (Manager → Update ComfyUI), then create the "
                   "workflow again.",
                   ""},
        CreateCase{"an error status cannot tell",
                   flux2(),
                   {{"Flux2Scheduler", LoopbackReply{.status = 500, .body = "{}"}}},
                   {"/object_info/Flux2Scheduler"},
                   "",
                   "[WARN] [comfy] ComfyUI /object_info answered non-200 class=Flux2Scheduler "
                   "status=500"},
        CreateCase{"an answer that is not JSON cannot tell",
                   flux2(),
                   {{"Flux2Scheduler", LoopbackReply{.body = "<html>"}}},
                   {"/object_info/Flux2Scheduler"},
                   "",
                   "[WARN] [comfy] unreadable /object_info response class=Flux2Scheduler error="},
        CreateCase{"no answer in time cannot tell",
                   flux2(),
                   {{"Flux2Scheduler", LoopbackReply{.body = "{}", .stall = 2s}}},
                   {"/object_info/Flux2Scheduler"},
                   "",
                   "[WARN] [comfy] could not ask ComfyUI about a node class class=Flux2Scheduler "
                   "error=No response from"},
        CreateCase{"SDXL is never probed",
                   {.name = "XL", .family = "sdxl", .ckpt_name = "sdxl_base.safetensors"},
                   {{"Flux2Scheduler", MISSING}},
                   {},
                   "",
                   ""},
        CreateCase{"a build refusal comes before any probe",
                   flux2({"Subject"}),
                   {},
                   {},
                   "'Subject' is not a reference slot — use subject, location, or item:1 … "
                   "item:9.",
                   ""},
        CreateCase{"a blank name is refused by the import, after the probe",
                   [] {
                       auto input = flux2();
                       // Spaces rather than an empty string, so the name must be trimmed before
                       // the check.
                       input.name = "  ";
                       return input;
                   }(),
                   {},
                   {"/object_info/Flux2Scheduler"},
                   "Give the workflow a name.",
                   ""}),
    [](const ::testing::TestParamInfo<CreateCase>& param) { return std::to_string(param.index); });

// No loopback server runs here; creation has to succeed without an instance to ask.
TEST(CreateWorkflowStorage, StoresPrettyJsonWithNodesInKeyOrderAndNoProbeWithoutAnAddress) {
    TempDir dir;
    ASSERT_TRUE(save_settings(dir.path(), {.enabled = true, .base_url = ""}));
    const auto created =
        create_workflow(dir.path(), flux2({"item:2", " subject", "item:2"}), SHORT);
    ASSERT_TRUE(created.has_value()) << created.error();
    EXPECT_EQ(created->name, "My FLUX");
    // Three entries become two: " subject" is trimmed, the second "item:2" is dropped, and subject
    // moves ahead of the item although it was given later.
    EXPECT_EQ(created->bindings.ref_slots, (std::vector<std::string>{"subject", "item:2"}));
    EXPECT_EQ(created->profile.family, "flux2");

    const std::string text = read_file(dir / "comfy_workflows" / created->id / "workflow.api.json");
    const nlohmann::json graph = nlohmann::json::parse(text);
    // Parsing sorts the keys and dump(2) writes them back with two spaces of indent, so equality
    // fixes key order, indentation and the lack of a final newline at once.
    EXPECT_EQ(text, graph.dump(2));
    // Keys in byte order: node "10" is written before node "2"; the item:2
    // group is chained on as nodes 68 to 71.
    EXPECT_LT(text.find("\"10\": {"), text.find("\"2\": {")) << text;
    // Node 71 closes the item:2 group, and with no node 72 after it the repeated slot has not
    // extended the chain.
    EXPECT_TRUE(graph.contains("71") && !graph.contains("72")) << text;
    EXPECT_FALSE(
        std::filesystem::exists(dir / "comfy_workflows" / created->id / "workflow.ui.json"));
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
