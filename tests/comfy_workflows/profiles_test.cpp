// Model profiles from loader file names: which nodes and inputs count, the
// family order, the turbo rule and the shape of `models`.

#include "comfy_workflows/profiles.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

// Feeds small node graphs to profile_for_graph and checks the model profile it derives from the
// file names in them. loader() builds the graph nodes and profile() the expected result; a Case
// row carries both into the one parameterized test, which compares the profiles field by field.
// The matcher for the minimax_h3 family is then tested by itself on plain strings.
json loader(std::string type, json inputs) {
    return json{{"class_type", std::move(type)}, {"inputs", std::move(inputs)}};
}

struct Case {
    std::string what;
    json graph;
    ComfyModelProfile expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failing row is then reported by its description instead of a dump of the whole struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

// The return is positional aggregate initialization, so the argument order must follow the member
// order of ComfyModelProfile. Empty optionals stand for a family without known step counts, and
// audio defaults to false because a single row, the minimax_h3 one, expects true.
ComfyModelProfile profile(std::string family, std::optional<std::int64_t> draft,
                          std::optional<std::int64_t> final_steps, bool verified,
                          std::vector<std::string> models, bool audio = false) {
    return {std::move(family), draft, final_steps, verified, std::move(models), audio};
}

// Shared by the flux2 rows. By itself it gives family flux2 with 8 draft and 20 final steps, not
// verified, so whatever differs in a row comes from the node added next to it.
const json FLUX_UNET = loader("UNETLoader", {{"unet_name", "flux2_dev_fp8.safetensors"}});

class ProfileForGraph : public ::testing::TestWithParam<Case> {};

TEST_P(ProfileForGraph, Derives) {
    const ComfyModelProfile got = profile_for_graph(GetParam().graph);
    const ComfyModelProfile& want = GetParam().expected;
    // Fields are compared one at a time so that a failure shows which one is off. A field added to
    // ComfyModelProfile goes unchecked until it gets its own line here.
    EXPECT_EQ(got.family, want.family);
    EXPECT_EQ(got.draft_steps, want.draft_steps);
    EXPECT_EQ(got.final_steps, want.final_steps);
    EXPECT_EQ(got.verified, want.verified);
    // Order matters in this comparison. The expected lists are in byte order, not node order:
    // "Flux2-Turbo-LoRA.safetensors" from node 2 comes before "flux2_dev_fp8.safetensors" from
    // node 1, because capitals sort before small letters.
    EXPECT_EQ(got.models, want.models);
    EXPECT_EQ(got.native_audio, want.native_audio);
}

// The array row holds a valid flux2 loader and still gives "unknown", since a graph has to be an
// object. A name can count without deciding the family: fluxdev.safetensors is listed in models
// while the family stays "unknown". When several families match, minimax_h3 wins over flux2 and
// flux2 over sdxl, whatever the node order. Verified needs both the flux2 family and a LoRA file
// with turbo in its name. In the last row each node fails for its own reason, such as a link in
// place of a name or a class name in lower case.
INSTANTIATE_TEST_SUITE_P(
    Graphs, ProfileForGraph,
    ::testing::Values(
        Case{"empty object", json::object(), profile("unknown", {}, {}, false, {})},
        Case{"array", json::array({FLUX_UNET}), profile("unknown", {}, {}, false, {})},
        Case{"string", "flux2", profile("unknown", {}, {}, false, {})},
        Case{"sdxl checkpoint keeps its capitals",
             {{"1",
               loader("CheckpointLoaderSimple", {{"ckpt_name", "juggernautXL_v9.safetensors"}})}},
             profile("sdxl", 12, 30, false, {"juggernautXL_v9.safetensors"})},
        Case{
            "flux2 with a turbo lora is verified",
            {{"1", FLUX_UNET},
             {"2", loader("LoraLoaderModelOnly", {{"lora_name", "Flux2-Turbo-LoRA.safetensors"}})}},
            profile("flux2", 8, 20, true,
                    {"Flux2-Turbo-LoRA.safetensors", "flux2_dev_fp8.safetensors"})},
        Case{"flux2 without a lora",
             {{"1", FLUX_UNET}},
             profile("flux2", 8, 20, false, {"flux2_dev_fp8.safetensors"})},
        Case{"flux2 with another lora",
             {{"1", FLUX_UNET},
              {"2", loader("LoraLoaderModelOnly", {{"lora_name", "style.safetensors"}})}},
             profile("flux2", 8, 20, false, {"flux2_dev_fp8.safetensors", "style.safetensors"})},
        // The title tag plays no part; the file name does.
        Case{"turbo title without a turbo file",
             {{"1", FLUX_UNET},
              {"2",
               {{"class_type", "LoraLoaderModelOnly"},
                {"inputs", {{"lora_name", "speed.safetensors"}}},
                {"_meta", {{"title", "tol:turbo"}}}}}},
             profile("flux2", 8, 20, false, {"flux2_dev_fp8.safetensors", "speed.safetensors"})},
        Case{"a turbo lora does not verify sdxl",
             {{"1", loader("CheckpointLoaderSimple", {{"ckpt_name", "sdxl.safetensors"}})},
              {"2", loader("LoraLoader", {{"lora_name", "turbo.safetensors"}})}},
             profile("sdxl", 12, 30, false, {"sdxl.safetensors", "turbo.safetensors"})},
        Case{"minimax beats flux2",
             {{"1", loader("UNETLoader", {{"unet_name", "minimax_h3_i2v.safetensors"}})},
              {"2", loader("CLIPLoader", {{"clip_name", "flux2_text.safetensors"}})}},
             profile("minimax_h3", 10, 20, false,
                     {"flux2_text.safetensors", "minimax_h3_i2v.safetensors"}, true)},
        Case{"flux2 beats sdxl",
             {{"1", loader("CheckpointLoaderSimple", {{"ckpt_name", "sd_xl_base.safetensors"}})},
              {"2", loader("CLIPLoader", {{"clip_name", "FLUX-2.enc"}})}},
             profile("flux2", 8, 20, false, {"FLUX-2.enc", "sd_xl_base.safetensors"})},
        Case{"flux.2 after lower-casing",
             {{"1", loader("UNETLoader", {{"unet_name", "FLUX.2-dev.safetensors"}})}},
             profile("flux2", 8, 20, false, {"FLUX.2-dev.safetensors"})},
        Case{"fluxdev matches nothing",
             {{"1", loader("UNETLoader", {{"unet_name", "fluxdev.safetensors"}})}},
             profile("unknown", {}, {}, false, {"fluxdev.safetensors"})},
        Case{"trimmed names collapse, case does not",
             {{"1", loader("CheckpointLoaderSimple", {{"ckpt_name", " xl_base.ckpt\t"}})},
              {"2", loader("CheckpointLoaderSimple", {{"ckpt_name", "xl_base.ckpt"}})},
              {"3", loader("CheckpointLoaderSimple", {{"ckpt_name", "XL_BASE.ckpt"}})}},
             profile("sdxl", 12, 30, false, {"XL_BASE.ckpt", "xl_base.ckpt"})},
        Case{"links, blanks, other inputs and non-loaders count for nothing",
             {{"1", loader("UNETLoader", {{"unet_name", json::array({"9", 0})}})},
              {"2", loader("VAELoader", {{"vae_name", "flux2-vae.safetensors"}})},
              {"3", loader("DualCLIPLoader", {{"clip_name1", "flux2.enc"}, {"clip_name", "  "}})},
              {"4", loader("LoadImage", {{"ckpt_name", "sdxl.safetensors"}})},
              {"5", loader("unetloader", {{"unet_name", "sdxl.safetensors"}})},
              {"6", {{"class_type", "UNETLoader"}}}},
             profile("unknown", {}, {}, false, {})}));

TEST(IsMinimaxH3Model, LowerCasesButDoesNotTrimOrLoosen) {
    EXPECT_TRUE(is_minimax_h3_model("MiniMax-H3_i2v.safetensors"));
    // The match may start in the middle of the name, and an underscore between the two parts
    // serves as well as the hyphen above.
    EXPECT_TRUE(is_minimax_h3_model("x_minimax_h3"));
    // One of the two separators is required: neither the joined spelling nor a blank is accepted.
    EXPECT_FALSE(is_minimax_h3_model("minimaxh3.safetensors"));
    EXPECT_FALSE(is_minimax_h3_model("minimax h3"));
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
