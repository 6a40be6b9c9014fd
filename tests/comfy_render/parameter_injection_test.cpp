// The graph operations of a render: writing into existing inputs, finding the
// output node, injecting a render's values into the tagged nodes, and pruning
// the picture slots a video render leaves empty.

#include "comfy_render/parameter_injection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_render/output_node.hpp"
#include "comfy_render/scalar_inputs.hpp"
#include "comfy_render/slot_pruning.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

// Tags are carried in the `_meta` title. Without a title the whole `_meta` object is left out, so
// an untagged node also covers reading a graph where that key is missing.
json node(std::string_view class_type, json inputs, std::string_view title = "") {
    json made = {{"class_type", class_type}, {"inputs", std::move(inputs)}};
    if (!title.empty()) made["_meta"] = {{"title", title}};
    return made;
}

// A link is the pair of source node id, as a string, and output index: link("9") is ["9",0]. The
// tests below depend on this shape, because an input holding such a pair counts as wired and other
// values count as plain.
json link(std::string_view id) {
    return json::array({id, 0});
}

// --- set_scalar_inputs --------------------------------------------------------

struct ScalarCase {
    std::string what;
    std::string inputs;
    std::string after;
    // The expected return value: true as soon as one of the named inputs was written, even if
    // another was a link and stayed as it was.
    bool written;
};

void PrintTo(const ScalarCase& c, std::ostream* out) {
    *out << c.what;
}

class SetScalarInputs : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(SetScalarInputs, WritesOnlyExistingPlainInputs) {
    json inputs = json::parse(GetParam().inputs);
    EXPECT_EQ(set_scalar_inputs(inputs, {"seed", "noise_seed"}, 42), GetParam().written);
    // The library keeps object keys sorted, so the dump lists noise_seed before seed whatever
    // order the case wrote them in. The `after` texts must be sorted and free of spaces to match.
    EXPECT_EQ(inputs.dump(), GetParam().after);
}

// Existing plain values are replaced whatever their type, so a string and a null both become 42. A
// link is left alone because overwriting it would cut the wire to node 4, and an absent name is
// not created.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetScalarInputs,
    ::testing::Values(
        ScalarCase{"both replaced, whatever they held", R"({"seed":"x","noise_seed":null})",
                   R"({"noise_seed":42,"seed":42})", true},
        ScalarCase{"a link is kept, the other written", R"({"seed":["4",0],"noise_seed":1})",
                   R"({"noise_seed":42,"seed":["4",0]})", true},
        ScalarCase{"only a link", R"({"seed":["4",0]})", R"({"seed":["4",0]})", false},
        ScalarCase{"nothing is added", R"({"steps":20})", R"({"steps":20})", false},
        ScalarCase{"inputs that are no object", R"([1,2])", R"([1,2])", false}));

// --- output_node_id -----------------------------------------------------------

struct OutputCase {
    std::string what;
    json graph;
    std::optional<std::string> expected;
};

void PrintTo(const OutputCase& c, std::ostream* out) {
    *out << c.what;
}

class OutputNodeId : public ::testing::TestWithParam<OutputCase> {};

// Graph order is the byte order of the ids, so "10" comes before "9" because '1' sorts before '9'.
// This differs from the numeric order used when picking among finished outputs.
TEST_P(OutputNodeId, FindsTheFirstOutputTagInGraphOrder) {
    EXPECT_EQ(output_node_id(GetParam().graph), GetParam().expected);
}

// The class of a node plays no part: an untagged SaveImage is passed over for a tagged
// PreviewImage. Spaces around the tag are tolerated, and a graph that is an array gives no id
// instead of an exception.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputNodeId,
    ::testing::Values(
        OutputCase{"the tag, not the save class",
                   {{"3", node("SaveImage", json::object())},
                    {"12", node("PreviewImage", json::object(), "tol:output")}},
                   "12"},
        OutputCase{"byte order of ids: 10 before 9",
                   {{"9", node("SaveImage", json::object(), "tol:output")},
                    {"10", node("SaveImage", json::object(), " tol:output ")}},
                   "10"},
        OutputCase{"no tag", {{"3", node("SaveImage", json::object(), "Save")}}, std::nullopt},
        OutputCase{"not a map of nodes", json::array({1}), std::nullopt}));

// --- inject_parameters ----------------------------------------------------------

// A FLUX.2-like still graph with every role the injection drives.
json still_graph() {
    // Node 1 has a linked text beside a plain value, so the prompt has to go to value. Node 3
    // mixes inputs to be written with a link and a denoise that must survive, and node 4 starts
    // with a batch of 4 that has to become 1.
    return {
        {"1", node("CLIPTextEncode", {{"text", link("9")}, {"value", "baked"}}, "tol:positive")},
        {"2", node("CLIPTextEncode", {{"text", "blurry"}}, "tol:negative")},
        {"3",
         node("KSampler",
              {{"seed", 5}, {"steps", 20}, {"cfg", 7.5}, {"model", link("6")}, {"denoise", 1.0}},
              "tol:params")},
        {"4", node("EmptyLatentImage", {{"width", 512}, {"height", 512}, {"batch_size", 4}},
                   "tol:params")},
        {"5", node("LoadImage", {{"image", "placeholder.png"}}, "tol:ref:subject")},
        {"6",
         node("LoraLoaderModelOnly", {{"strength_model", 1.0}, {"model", link("7")}}, "tol:turbo")},
        {"7", node("UNETLoader", {{"unet_name", "flux2.safetensors"}})},
        {"8", node("SaveImage", {{"images", link("3")}}, "tol:output")},
    };
}

// No frame count and no keyframes are set here, which is why the still test expects
// `length_applied` to be false and `frames_applied` to be empty.
InjectionParams still_params() {
    return {.prompt = "a lighthouse at dusk",
            .seed = 1234,
            .steps = 8,
            .cfg = 3.5,
            .dims = RenderSize{1024, 768},
            .lora_strength = 0.8f,
            .reference_files = {{"subject", "tol_0123456789abcdef.png"}}};
}

TEST(InjectParameters, FillsEveryRoleOfAStillGraph) {
    const json graph = still_graph();
    const auto report = inject_parameters(graph, still_params());
    ASSERT_TRUE(report.has_value()) << report.error();
    // The expectation starts from a fresh copy and changes just the driven inputs, so a stray
    // write anywhere else in the graph shows up as a difference.
    json expected = still_graph();
    expected["1"]["inputs"]["value"] = "a lighthouse at dusk";
    expected["3"]["inputs"].update({{"seed", 1234}, {"steps", 8}, {"cfg", 3.5}});
    // Nothing in the parameters asks for a batch size. Injecting the dimensions also sets it to 1,
    // so one render makes one picture.
    expected["4"]["inputs"].update({{"width", 1024}, {"height", 768}, {"batch_size", 1}});
    expected["5"]["inputs"]["image"] = "tol_0123456789abcdef.png";
    // The strength is a float, and 0.8f widened to a double prints as 0.800000011920929. Writing
    // 0.8 here would not match the dump.
    expected["6"]["inputs"]["strength_model"] = 0.800000011920929;
    // Comparing dumps is stricter than comparing values: the library holds 8 and 8.0 to be equal,
    // but their texts differ.
    EXPECT_EQ(report->graph.dump(), expected.dump());
    EXPECT_EQ(graph, still_graph()) << "the caller's graph is not changed";
    EXPECT_EQ(report->refs_applied, std::vector<std::string>{"subject"});
    EXPECT_TRUE(report->frames_applied.empty());
    EXPECT_TRUE(report->seed_applied);
    EXPECT_TRUE(report->steps_applied);
    EXPECT_TRUE(report->cfg_applied);
    EXPECT_TRUE(report->dims_applied);
    EXPECT_TRUE(report->turbo_applied);
    EXPECT_FALSE(report->length_applied);
}

TEST(InjectParameters, SeedsTravelAsUnsigned64BitNumbers) {
    // 2^63 is one past the largest signed 64-bit number, so a signed detour would turn it
    // negative. Doubles of that size are 2048 apart, so a detour through a double would lose the 5
    // in 2^63 + 5. The last seed is the top of the range, 18446744073709551615.
    for (const std::uint64_t seed : {std::uint64_t{1} << 63, (std::uint64_t{1} << 63) + 5,
                                     std::numeric_limits<std::uint64_t>::max()}) {
        InjectionParams params = still_params();
        params.seed = seed;
        const auto report = inject_parameters(still_graph(), params);
        ASSERT_TRUE(report.has_value());
        const json& written = report->graph["3"]["inputs"]["seed"];
        EXPECT_TRUE(written.is_number_unsigned());
        EXPECT_EQ(written.get<std::uint64_t>(), seed);
        EXPECT_EQ(written.dump(), std::to_string(seed));
    }
}

struct PositiveCase {
    std::string what;
    std::string inputs;
    std::string after;
};

void PrintTo(const PositiveCase& c, std::ostream* out) {
    *out << c.what;
}

class PositivePrompt : public ::testing::TestWithParam<PositiveCase> {};

TEST_P(PositivePrompt, GoesIntoTheRightInput) {
    // The graph holds a single tagged node with the inputs of the case, so the dump shows exactly
    // which input took the prompt and which kept its old value.
    const json graph = {{"1", node("Prompt", json::parse(GetParam().inputs), "tol:positive")}};
    const auto report = inject_parameters(graph, {.prompt = "p"});
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->graph["1"]["inputs"].dump(), GetParam().after);
}

// The cases fix an order of choice: a plain text, then a plain value, then text regardless. When
// both are linked, the link in text gives way, since the prompt must end up somewhere. When
// neither exists, text is created, although scalar inputs are not added elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositivePrompt,
    ::testing::Values(PositiveCase{"text wins", R"({"text":"old","value":"old"})",
                                   R"({"text":"p","value":"old"})"},
                      PositiveCase{"text linked, value plain", R"({"text":["2",0],"value":"old"})",
                                   R"({"text":["2",0],"value":"p"})"},
                      PositiveCase{"both linked: text replaced",
                                   R"({"text":["2",0],"value":["3",0]})",
                                   R"({"text":"p","value":["3",0]})"},
                      PositiveCase{"neither: a new text input", R"({"clip":["4",0]})",
                                   R"({"clip":["4",0],"text":"p"})"}));

TEST(InjectParameters, ANodeWithoutInputsIsSkipped) {
    // Both nodes are spelled out because the helper would give them proper inputs. One has no
    // inputs key and the other holds a string there; neither may be repaired or raise an error.
    const json graph = {{"1", {{"class_type", "Prompt"}, {"_meta", {{"title", "tol:positive"}}}}},
                        {"2",
                         {{"class_type", "LoadImage"},
                          {"inputs", "none"},
                          {"_meta", {{"title", "tol:ref:subject"}}}}}};
    const auto report =
        inject_parameters(graph, {.prompt = "p", .reference_files = {{"subject", "s.png"}}});
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->graph, graph);
    // A file for subject was supplied, but no node took it, so it must not be reported as applied.
    EXPECT_TRUE(report->refs_applied.empty());
}

// Each change to the graph takes away or adds one input a params node could receive. Together they
// show that a node is written input by input, and that the flags report what was written, not what
// was asked for.
TEST(InjectParameters, ParamsNodesTakeOnlyWhatTheyHave) {
    json graph = still_graph();
    graph["3"]["inputs"]["seed"] = link("7");
    graph["3"]["inputs"]["cfg"] = link("7");
    // With this input gone, the later dump of node 4 shows that it is not put back. The width and
    // height there stay at 512 because the dimensions are reset below.
    graph["4"]["inputs"].erase("batch_size");
    // This node has a length but no height. The 97 frames replace its 49, while its width of 1
    // stays because no dimensions are given.
    graph["9"] = node("EmptyHunyuanLatentVideo", {{"length", 49}, {"width", 1}}, "tol:params");
    graph["10"] = node("Note", {{"text", "n"}}, "tol:params");

    InjectionParams params = still_params();
    params.dims.reset();
    params.steps.reset();
    params.frames = 97;
    // The cfg input of node 3 is already a link at this point, so the NaN has nowhere to go and
    // the flag stays false.
    params.cfg = std::nan("");
    const auto report = inject_parameters(graph, params);
    ASSERT_TRUE(report.has_value());
    const json& sampler = report->graph["3"]["inputs"];
    EXPECT_EQ(sampler["seed"], link("7")) << "a linked seed keeps its link";
    EXPECT_EQ(sampler["steps"], 20) << "no steps given: the baked value stays";
    EXPECT_EQ(sampler["cfg"], link("7"));
    EXPECT_EQ(report->graph["4"]["inputs"].dump(), R"({"height":512,"width":512})");
    EXPECT_EQ(report->graph["9"]["inputs"].dump(), R"({"length":97,"width":1})");
    EXPECT_EQ(report->graph["10"], graph["10"]);
    // The parameters do carry the seed 1234. The flag is false because the sole seed input in the
    // graph is linked, so a caller can tell that the seed had no effect.
    EXPECT_FALSE(report->seed_applied) << "no params node took the seed";
    EXPECT_FALSE(report->steps_applied);
    EXPECT_FALSE(report->cfg_applied);
    EXPECT_FALSE(report->dims_applied);
    EXPECT_TRUE(report->length_applied);
}

TEST(InjectParameters, AnUnfiniteCfgIsWrittenAsNull) {
    InjectionParams params = still_params();
    params.cfg = std::numeric_limits<double>::infinity();
    const auto report = inject_parameters(still_graph(), params);
    ASSERT_TRUE(report.has_value());
    // JSON has no infinity. The library would keep one as a number and turn it into null on
    // dumping, so checking the stored value shows that the null is written by the injection
    // itself. It still counts as applied.
    EXPECT_TRUE(report->graph["3"]["inputs"]["cfg"].is_null());
    EXPECT_TRUE(report->cfg_applied);
}

struct TurboCase {
    std::string what;
    std::optional<float> strength;
    // strength_model of a second turbo-tagged node "60"; none: no such node.
    std::optional<json> second_turbo;
    // strength_model of node "6" afterwards.
    json expected;
    // False also covers a strength that was given but could not be used, either because it is NaN
    // or because two nodes compete for it.
    bool applied;
};

void PrintTo(const TurboCase& c, std::ostream* out) {
    *out << c.what;
}

class TurboStrength : public ::testing::TestWithParam<TurboCase> {};

TEST_P(TurboStrength, GoesToTheOneUsableTurboNode) {
    json graph = still_graph();
    if (GetParam().second_turbo) {
        // Id 60 is new to the graph, so node 6 stays the first turbo node. The value put here
        // decides whether the second node is usable: a plain number is, a link is not.
        graph["60"] = node("LoraLoaderModelOnly", {{"strength_model", *GetParam().second_turbo}},
                           "tol:turbo");
    }
    InjectionParams params = still_params();
    params.lora_strength = GetParam().strength;
    const auto report = inject_parameters(graph, params);
    ASSERT_TRUE(report.has_value());
    // The dumps tell 0.0 from 0, so a strength of zero has to stay a floating-point number in the
    // graph.
    EXPECT_EQ(report->graph["6"]["inputs"]["strength_model"].dump(), GetParam().expected.dump());
    EXPECT_EQ(report->turbo_applied, GetParam().applied);
    if (GetParam().second_turbo) {
        EXPECT_EQ(report->graph["60"]["inputs"]["strength_model"], *GetParam().second_turbo);
    }
}

// With two plain strengths there is no telling which node is meant, so both keep theirs and no
// error is raised. If the second is linked, node 6 is the one candidate left and takes 0.5, a
// value that float and double both hold exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, TurboStrength,
    ::testing::Values(TurboCase{"0 bypasses the LoRA as 0.0", 0.0f, std::nullopt, 0.0, true},
                      TurboCase{"NaN is not written", std::numeric_limits<float>::quiet_NaN(),
                                std::nullopt, 1.0, false},
                      TurboCase{"no strength", std::nullopt, std::nullopt, 1.0, false},
                      TurboCase{"two usable turbo nodes: neither", 0.5f, json(0.9), 1.0, false},
                      TurboCase{"a linked second one does not count", 0.5f, link("7"), 0.5, true}));

TEST(InjectParameters, ReferenceAndKeyframeSlots) {
    // The slot name is all that follows "tol:ref:" or "tol:frame:", so item:2 keeps its own colon.
    // Ids and slots are deliberately out of step: item:2 stands before item:1, and last before
    // first.
    const json graph = {
        {"1", node("LoadImage", {{"image", "x.png"}}, "tol:ref:item:2")},
        {"2", node("LoadImage", {{"image", link("9")}}, "tol:ref:subject")},
        {"3", node("LoadImage", {{"image", "y.png"}}, "tol:ref:subject")},
        {"4", node("LoadImage", json::object(), "tol:ref:item:1")},
        {"5", node("LoadImage", {{"image", "a.png"}}, "tol:frame:last")},
        {"6", node("LoadImage", {{"image", "b.png"}}, "tol:frame:first")},
    };
    const auto report = inject_parameters(
        graph,
        {.reference_files = {{"subject", "s.png"}, {"item:1", "i1.png"}, {"item:2", "i2.png"}},
         .keyframe_files = {{"first", "f.png"}, {"last", "l.png"}}});
    ASSERT_TRUE(report.has_value()) << report.error();
    EXPECT_EQ(report->graph["1"]["inputs"]["image"], "i2.png");
    // Picture inputs follow another rule than scalars: a link is overwritten and a missing image
    // input is added, because a filled slot must load the supplied file.
    EXPECT_EQ(report->graph["2"]["inputs"]["image"], "s.png") << "a linked image is replaced";
    EXPECT_EQ(report->graph["3"]["inputs"]["image"], "s.png");
    EXPECT_EQ(report->graph["4"]["inputs"]["image"], "i1.png") << "a missing image is added";
    EXPECT_EQ(report->graph["5"]["inputs"]["image"], "l.png");
    EXPECT_EQ(report->graph["6"]["inputs"]["image"], "f.png");
    // The names come in the order the files were given, not in graph order, which would start with
    // item:2. The subject fills nodes 2 and 3 but is listed once.
    EXPECT_EQ(report->refs_applied, (std::vector<std::string>{"subject", "item:1", "item:2"}));
    EXPECT_EQ(report->frames_applied, (std::vector<std::string>{"first", "last"}));
}

TEST(InjectParameters, UnfilledSlots) {
    const json graph = {
        {"1", node("LoadImage", {{"image", "x.png"}}, "tol:ref:location")},
        {"2", node("LoadImage", {{"image", "y.png"}}, "tol:frame:first")},
        {"3", node("Prompt", {{"text", ""}}, "tol:positive")},
    };
    // Both picture slots are unfilled here, yet the error speaks of the location reference. A
    // still has no later step to remove the slot, so rendering on would use the placeholder x.png.
    const auto still = inject_parameters(graph, {.prompt = "p"});
    ASSERT_FALSE(still.has_value());
    EXPECT_EQ(still.error(), "Workflow requires a location reference this shot doesn't have");

    // The same graph with `video_slots` set passes. The empty applied lists are what pruning
    // needs: it removes the tagged slots whose names are not in them.
    const auto clip = inject_parameters(graph, {.prompt = "p", .video_slots = true});
    ASSERT_TRUE(clip.has_value()) << clip.error();
    EXPECT_EQ(clip->graph["1"], graph["1"]) << "left for pruning";
    EXPECT_EQ(clip->graph["2"], graph["2"]) << "a keyframe never fails";
    EXPECT_EQ(clip->graph["3"]["inputs"]["text"], "p");
    EXPECT_TRUE(clip->refs_applied.empty());
    EXPECT_TRUE(clip->frames_applied.empty());
}

TEST(InjectParameters, RefusesAGraphThatIsNoMapOfNodes) {
    const auto report = inject_parameters(json::array(), {});
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(report.error(), "Workflow JSON is not a map of nodes.");
}

// --- prune_unfilled_slots ---------------------------------------------------------

// A keyframe video graph: both keyframes and a subject reference wired
// straight into the video node, the subject also through a resize node.
json clip_graph() {
    // The sizes and empty inputs are arrays that are not links: [7,"1"] has the id of a keyframe
    // node in the wrong place, and [] has no id at all. Both must survive when node 1 is removed.
    return {
        {"1", node("LoadImage", {{"image", "f.png"}}, "tol:frame:first")},
        {"2", node("LoadImage", {{"image", "l.png"}}, "tol:frame:last")},
        {"3", node("MiniMaxH3ImageToVideo", {{"first_frame", link("1")},
                                             {"last_frame", link("2")},
                                             {"ref", link("4")},
                                             {"positive", link("10")},
                                             {"width", 1280},
                                             {"sizes", json::array({7, "1"})},
                                             {"empty", json::array()}})},
        {"4", node("LoadImage", {{"image", "s.png"}}, "tol:ref:subject")},
        {"5", node("ImageScale", {{"image", link("4")}})},
        {"10", node("Prompt", {{"text", "p"}}, "tol:positive")},
    };
}

struct PruneCase {
    std::string what;
    // The slots that were filled, in the form the injection reports them. A tagged picture node
    // whose slot is missing from `frames` or `refs` is removed.
    std::vector<std::string> frames;
    std::vector<std::string> refs;
    // Ids in byte order, as the library iterates them, so "10" stands between "1" and "2".
    std::vector<std::string> remaining;
    std::vector<std::string> video_inputs;
};

void PrintTo(const PruneCase& c, std::ostream* out) {
    *out << c.what;
}

class PruneUnfilledSlots : public ::testing::TestWithParam<PruneCase> {};

TEST_P(PruneUnfilledSlots, RemovesEmptySlotsAndTheirLinks) {
    const json graph = clip_graph();
    const json pruned = prune_unfilled_slots(graph, GetParam().frames, GetParam().refs);
    std::vector<std::string> remaining, video_inputs;
    for (const auto& [id, n] : pruned.items()) remaining.push_back(id);
    // Reading by key from a const JSON value requires the key to exist. Node 3 has no slot tag, so
    // it remains in each case.
    for (const auto& [name, value] : pruned["3"]["inputs"].items()) video_inputs.push_back(name);
    EXPECT_EQ(remaining, GetParam().remaining);
    EXPECT_EQ(video_inputs, GetParam().video_inputs);
    EXPECT_EQ(graph, clip_graph()) << "the caller's graph is not changed";
}

// In the last case nodes 1 and 4 go. Node 3 then loses first_frame and ref but keeps last_frame,
// and node 5 stays in the graph although its source is gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PruneUnfilledSlots,
    ::testing::Values(PruneCase{"everything filled",
                                {"first", "last"},
                                {"subject"},
                                {"1", "10", "2", "3", "4", "5"},
                                {"empty", "first_frame", "last_frame", "positive", "ref", "sizes",
                                 "width"}},
                      PruneCase{"no keyframes: the video node loses just those links",
                                {},
                                {"subject"},
                                {"10", "3", "4", "5"},
                                {"empty", "positive", "ref", "sizes", "width"}},
                      PruneCase{"no subject: the resize node loses its input too",
                                {"last"},
                                {},
                                {"10", "2", "3", "5"},
                                {"empty", "last_frame", "positive", "sizes", "width"}}));

TEST(PruneUnfilledSlots, AnIntermediateNodeLosesItsInput) {
    const json pruned = prune_unfilled_slots(clip_graph(), std::vector<std::string>{"first"}, {});
    // Node 5 had one input, the link to the removed node 4. It is left with an empty object, so
    // removal does not spread to the nodes downstream.
    EXPECT_EQ(pruned["5"]["inputs"], json::object());
}

TEST(PruneUnfilledSlots, LeavesWhatIsNoMapOfNodesAlone) {
    EXPECT_EQ(prune_unfilled_slots(json::array({1}), {}, {}), json::array({1}));
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
