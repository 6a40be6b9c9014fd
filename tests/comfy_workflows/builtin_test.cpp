// The built-in workflows: each graph pinned byte for byte, what the registry
// derives for each, exact-id lookup, and the pushed file names.

#include "comfy_workflows/builtin.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "comfy_workflows/sha256_hex.hpp"

namespace tolvane::imagegen::comfy {
namespace {

std::string fixture(const std::string& id) {
    std::ifstream in(std::string(TOLVANE_COMFY_BUILTIN_FIXTURES) + "/" + id.substr(8) + ".json");
    std::stringstream text;
    text << in.rdbuf();
    std::string out = text.str();
    if (out.ends_with('\n')) out.pop_back();
    return out;
}

struct Entry {
    std::string id;
    std::vector<std::string> ref_slots;
    std::vector<std::string> frame_slots;
    std::string output_kind;
    std::string family;
    std::int64_t draft;
    std::int64_t final_steps;
    bool verified;
    bool audio;
    std::vector<std::string> models;
    std::size_t warnings;
};

void PrintTo(const Entry& e, std::ostream* out) {
    *out << e.id;
}

const std::vector<std::string> FLUX_MODELS = {"Flux2TurboComfyv2.safetensors",
                                              "flux2_dev_fp8mixed.safetensors",
                                              "mistral_3_small_flux2_fp8.safetensors"};
const std::vector<std::string> SDXL_MODELS = {
    "SDXL_1dot0/juggernautXL_ragnarokBy_checkpoint_SDXL_1dot0.safetensors"};

Entry flux(std::string id, std::vector<std::string> slots) {
    return {std::move(id), std::move(slots), {}, "image", "flux2", 8, 20, true,
            false,         FLUX_MODELS,      0};
}

// The table, in registry order.
const std::vector<Entry> ENTRIES = {
    flux("builtin:flux2-txt2img", {}),
    flux("builtin:flux2-subject-ref", {"subject"}),
    flux("builtin:flux2-two-ref", {"subject", "item:1"}),
    flux("builtin:flux2-three-ref", {"subject", "item:1", "item:2"}),
    flux("builtin:flux2-subject-location-ref", {"subject", "location"}),
    flux("builtin:flux2-three-ref-location", {"subject", "location", "item:1"}),
    // The negative prompt is recognised but never written: one warning.
    {"builtin:sdxl-txt2img", {}, {}, "image", "sdxl", 12, 30, false, false, SDXL_MODELS, 1},
    {"builtin:sdxl-img2img-subject",
     {"subject"},
     {},
     "image",
     "sdxl",
     12,
     30,
     false,
     false,
     SDXL_MODELS,
     1},
    {"builtin:minimax-h3-video",
     {},
     {"first", "last"},
     "video",
     "minimax_h3",
     10,
     20,
     false,
     true,
     {"minimax_h3_fl2va_pruned_bf16.safetensors", "qwen3vl_32b_minimax_h3_bf16.safetensors"},
     0},
    {"builtin:minimax-h3-ref2vid",
     {"subject", "location"},
     {},
     "video",
     "minimax_h3",
     10,
     20,
     false,
     true,
     {"minimax_h3_ref2va_pruned_bf16.safetensors", "qwen3vl_32b_minimax_h3_bf16.safetensors"},
     0},
};

TEST(BuiltinRegistry, HoldsTheTenInTableOrder) {
    std::vector<std::string> ids;
    for (const BuiltinEntry& entry : builtin_registry()) ids.push_back(entry.info.id);
    std::vector<std::string> expected;
    for (const Entry& entry : ENTRIES) expected.push_back(entry.id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(builtin_registry()[0].info.name, "FLUX.2 text-to-image (built-in)");
    EXPECT_EQ(builtin_registry()[8].info.name,
              "MiniMax H3 — Video (text / first frame / first+last)");
}

class Builtin : public ::testing::TestWithParam<Entry> {};

TEST_P(Builtin, GraphIsPinnedAndDerived) {
    const Entry& want = GetParam();
    const auto entry = find_builtin(want.id);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->json_text, fixture(want.id));
    const ComfyWorkflowInfo& info = entry->info;
    EXPECT_EQ(info.sha256, sha256_hex(entry->json_text));
    EXPECT_EQ(info.created_at, "1970-01-01T00:00:00Z");
    EXPECT_TRUE(info.builtin);
    EXPECT_EQ(info.warnings.size(), want.warnings);
    EXPECT_TRUE(info.bindings.has_positive);
    EXPECT_TRUE(info.bindings.has_output_tag);
    EXPECT_EQ(info.bindings.ref_slots, want.ref_slots);
    EXPECT_EQ(info.bindings.frame_slots, want.frame_slots);
    EXPECT_EQ(info.bindings.output_kind, want.output_kind);
    EXPECT_EQ(info.bindings.has_turbo, want.family == "flux2");
    EXPECT_EQ(info.profile.family, want.family);
    EXPECT_EQ(info.profile.draft_steps, want.draft);
    EXPECT_EQ(info.profile.final_steps, want.final_steps);
    EXPECT_EQ(info.profile.verified, want.verified);
    EXPECT_EQ(info.profile.native_audio, want.audio);
    EXPECT_EQ(info.profile.models, want.models);
}

INSTANTIATE_TEST_SUITE_P(Entries, Builtin, ::testing::ValuesIn(ENTRIES),
                         [](const ::testing::TestParamInfo<Entry>& param) {
                             return std::to_string(param.index);
                         });

TEST(FindBuiltin, MatchesTheIdExactly) {
    for (const char* id : {"builtin:FLUX2-txt2img", " builtin:flux2-txt2img", "builtin:flux2",
                           "flux2-txt2img", ""}) {
        EXPECT_EQ(find_builtin(id), std::nullopt) << id;
    }
}

struct SlugCase {
    std::string text;
    std::string slug;
};

class WorkflowSlug : public ::testing::TestWithParam<SlugCase> {};

TEST_P(WorkflowSlug, KeepsAsciiLettersAndDigits) {
    EXPECT_EQ(workflow_slug(GetParam().text), GetParam().slug);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WorkflowSlug,
    ::testing::Values(SlugCase{"", "workflow"}, SlugCase{"!! ?", "workflow"},
                      SlugCase{"My Rig", "my-rig"}, SlugCase{"  --a__B--", "a-b"},
                      SlugCase{"\xC3\x9Cn\xC3\xAF"
                               "code R\xC3\xA4ume",
                               "n-code-r-ume"},
                      SlugCase{std::string(39, 'a') + " bc", std::string(39, 'a') + "-b"},
                      SlugCase{std::string(60, 'Q'), std::string(40, 'q')}));

TEST(RemoteWorkflowFile, NamesBySlugAndShortId) {
    ComfyWorkflowInfo rig{.id = "3f9a2c11-7d7e-4a51-9d0b-2f4c1b9e0a11", .name = "My Rig"};
    EXPECT_EQ(remote_workflow_file(rig), "tolvane/my-rig-3f9a2c11.json");
    EXPECT_EQ(remote_workflow_file(builtin_registry()[0].info),
              "tolvane/flux-2-text-to-image-built-in-flux2-txt2img.json");
    // Eight characters, not bytes.
    ComfyWorkflowInfo wide{.id =
                               "\xC3\xA9\xC3\xA9"
                               "abcdefgh",
                           .name = "x"};
    EXPECT_EQ(remote_workflow_file(wide), "tolvane/x-abcdef.json");
    ComfyWorkflowInfo short_id{.id = "ab", .name = ""};
    EXPECT_EQ(remote_workflow_file(short_id), "tolvane/workflow-ab.json");
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
