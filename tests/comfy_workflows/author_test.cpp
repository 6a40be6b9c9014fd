// Authoring per family: which skeleton, which files land where, the LoRA
// bypass, the chained slots, and the refusals in the order they are checked.

#include "comfy_workflows/author.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "comfy_workflows/workflow_validation.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

ComfyCreateWorkflowInput flux(std::vector<std::string> slots, std::optional<std::string> lora) {
    return {.name = "n",
            .family = " flux2 ",
            .unet_name = " u.safetensors",
            .clip_name = "c.safetensors",
            .vae_name = "v.safetensors",
            .turbo_lora_name = std::move(lora),
            .ref_slots = std::move(slots)};
}

ComfyCreateWorkflowInput sdxl(std::vector<std::string> slots) {
    return {
        .name = "n", .family = "sdxl", .ckpt_name = "k.safetensors", .ref_slots = std::move(slots)};
}

json link(const std::string& id) {
    return json::array({id, 0});
}

TEST(BuildWorkflowGraph, Flux2ChainsExtraSlotsAfterTheSubject) {
    // Duplicates collapse, order does not matter, entries are trimmed.
    const auto graph =
        build_workflow_graph(flux({"item:2", " subject", "location", "item:2"}, "t.safetensors"));
    ASSERT_TRUE(graph.has_value()) << graph.error();
    const json& g = *graph;
    EXPECT_EQ(g["1"]["inputs"]["unet_name"], "u.safetensors");
    EXPECT_EQ(g["3"]["inputs"]["clip_name"], "c.safetensors");
    EXPECT_EQ(g["4"]["inputs"]["vae_name"], "v.safetensors");
    EXPECT_EQ(g["2"]["inputs"]["lora_name"], "t.safetensors");
    // location: 68..71 on the subject's latent; item:2: 72..75; the guider reads 75.
    EXPECT_EQ(g["68"]["_meta"]["title"], "tol:ref:location");
    EXPECT_EQ(g["68"]["inputs"]["image"], "tolvane-location-placeholder.png");
    EXPECT_EQ(g["69"]["inputs"]["megapixels"].dump(), "1.0");
    EXPECT_EQ(g["70"]["inputs"]["vae"], link("4"));
    EXPECT_EQ(g["71"]["inputs"]["conditioning"], link("50"));
    EXPECT_EQ(g["71"]["_meta"]["title"], "Reference Latent (location)");
    EXPECT_EQ(g["72"]["_meta"]["title"], "tol:ref:item:2");
    EXPECT_EQ(g["72"]["inputs"]["image"], "tolvane-item-2-placeholder.png");
    EXPECT_EQ(g["75"]["inputs"]["conditioning"], link("71"));
    EXPECT_EQ(g["60"]["inputs"]["conditioning"], link("75"));
    EXPECT_FALSE(g.contains("76"));

    const auto parsed = parse_api_workflow(g.dump(2));
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(parsed->bindings.ref_slots,
              (std::vector<std::string>{"subject", "location", "item:2"}));
    EXPECT_TRUE(parsed->bindings.has_turbo);
}

TEST(BuildWorkflowGraph, Flux2WithoutLoraRewiresTheGuiderToTheUnet) {
    for (std::optional<std::string> lora :
         {std::optional<std::string>(), std::optional<std::string>("  ")}) {
        const auto graph = build_workflow_graph(flux({}, lora));
        ASSERT_TRUE(graph.has_value()) << graph.error();
        EXPECT_FALSE(graph->contains("2"));
        EXPECT_EQ((*graph)["60"]["inputs"]["model"], link("1"));
        EXPECT_EQ((*graph)["60"]["inputs"]["conditioning"], link("41"));
        const auto parsed = parse_api_workflow(graph->dump(2));
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        EXPECT_FALSE(parsed->bindings.has_turbo);
        EXPECT_TRUE(parsed->bindings.ref_slots.empty());
    }
}

TEST(BuildWorkflowGraph, Flux2ChainsItemsWithoutASubjectOnTheTextSkeleton) {
    const auto graph = build_workflow_graph(flux({"item:1"}, "t"));
    ASSERT_TRUE(graph.has_value()) << graph.error();
    EXPECT_FALSE(graph->contains("10"));
    EXPECT_EQ((*graph)["68"]["_meta"]["title"], "tol:ref:item:1");
    EXPECT_EQ((*graph)["71"]["inputs"]["conditioning"], link("41"));
}

TEST(BuildWorkflowGraph, SdxlPicksItsSkeletonBySlots) {
    const auto text = build_workflow_graph(sdxl({}));
    ASSERT_TRUE(text.has_value()) << text.error();
    EXPECT_EQ((*text)["13"]["inputs"]["ckpt_name"], "k.safetensors");
    EXPECT_TRUE(text->contains("19"));
    const auto image = build_workflow_graph(sdxl({"subject", "subject"}));
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_TRUE(image->contains("20"));
    EXPECT_EQ((*image)["13"]["inputs"]["ckpt_name"], "k.safetensors");
}

struct RefusalCase {
    std::string what;
    ComfyCreateWorkflowInput input;
    std::string error;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.what;
}

ComfyCreateWorkflowInput with_family(ComfyCreateWorkflowInput input, std::string family) {
    input.family = std::move(family);
    return input;
}

ComfyCreateWorkflowInput without(ComfyCreateWorkflowInput input,
                                 std::optional<std::string> ComfyCreateWorkflowInput::*field) {
    input.*field = "  ";
    return input;
}

const std::string SDXL_SLOTS =
    "An SDXL workflow can use a subject reference and nothing else — it renders image-to-image "
    "from a single source image. Drop the other slots, or build a FLUX.2 workflow, which chains "
    "as many references as you like.";

class BuildRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BuildRefusal, NamesTheFirstProblem) {
    const auto graph = build_workflow_graph(GetParam().input);
    ASSERT_FALSE(graph.has_value());
    EXPECT_EQ(graph.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BuildRefusal,
    ::testing::Values(
        RefusalCase{
            "capital slot", flux({"Subject"}, {}),
            "'Subject' is not a reference slot — use subject, location, or item:1 … item:9."},
        RefusalCase{
            "item:0", flux({"item:0"}, {}),
            "'item:0' is not a reference slot — use subject, location, or item:1 … item:9."},
        RefusalCase{
            "item:10", flux({"item:10"}, {}),
            "'item:10' is not a reference slot — use subject, location, or item:1 … item:9."},
        RefusalCase{
            "item:01", flux({" item:01 "}, {}),
            "'item:01' is not a reference slot — use subject, location, or item:1 … item:9."},
        // Slots are checked before the family.
        RefusalCase{"bad slot and bad family", with_family(flux({"first"}, {}), "FLUX2"),
                    "'first' is not a reference slot — use subject, location, or item:1 … item:9."},
        RefusalCase{"family in capitals", with_family(flux({}, {}), "FLUX2"),
                    "'FLUX2' is not a model family Tolvane can build a workflow for — pick FLUX.2 "
                    "or SDXL."},
        RefusalCase{"no unet", without(flux({}, {}), &ComfyCreateWorkflowInput::unet_name),
                    "Pick a diffusion model (UNET) for this workflow."},
        RefusalCase{"no clip", without(flux({}, {}), &ComfyCreateWorkflowInput::clip_name),
                    "Pick a text encoder for this workflow."},
        RefusalCase{"no vae", without(flux({}, {}), &ComfyCreateWorkflowInput::vae_name),
                    "Pick a VAE for this workflow."},
        // The FLUX.2 files do not count for SDXL.
        RefusalCase{
            "sdxl without a checkpoint",
            with_family(without(flux({}, {}), &ComfyCreateWorkflowInput::ckpt_name), "sdxl"),
            "Pick a checkpoint for this workflow."},
        RefusalCase{"sdxl with two slots", sdxl({"subject", "location"}), SDXL_SLOTS},
        RefusalCase{"sdxl with an item only", sdxl({"item:1"}), SDXL_SLOTS}));

TEST(LoadBuiltinTemplate, RefusesAnUnknownId) {
    EXPECT_EQ(load_builtin_template("builtin:gone").error(),
              "The built-in template 'builtin:gone' is missing from this build.");
}

TEST(BypassLoraNode, NeedsAModelLink) {
    json graph = {{"2", {{"class_type", "LoraLoaderModelOnly"}, {"inputs", {{"model", 3}}}}}};
    EXPECT_EQ(bypass_lora_node(graph).error(),
              "The FLUX.2 template's LoRA node has no model input to bypass.");
    json list = json::array();
    EXPECT_EQ(bypass_lora_node(list).error(), "The built-in template is not a map of nodes.");
    json none = {{"1", {{"class_type", "UNETLoader"}}}};
    EXPECT_TRUE(bypass_lora_node(none).has_value());
    EXPECT_EQ(none.size(), 1u);
}

TEST(SetLoaderFile, AddsTheInputOnEveryNodeOfTheClass) {
    json graph = {{"1", {{"class_type", "VAELoader"}, {"inputs", json::object()}}},
                  {"2", {{"class_type", "VAELoader"}, {"inputs", {{"vae_name", "old"}}}}},
                  {"3", {{"class_type", "VAELoaderX"}, {"inputs", json::object()}}},
                  {"4", {{"class_type", "VAELoader"}}}};
    set_loader_file(graph, "VAELoader", "vae_name", "new");
    EXPECT_EQ(graph["1"]["inputs"]["vae_name"], "new");
    EXPECT_EQ(graph["2"]["inputs"]["vae_name"], "new");
    EXPECT_FALSE(graph["3"]["inputs"].contains("vae_name"));
    EXPECT_FALSE(graph["4"].contains("inputs"));
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
