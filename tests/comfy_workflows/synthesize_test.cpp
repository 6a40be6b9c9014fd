// Reference-chain synthesis on small API graphs: the sink search and its
// refusals, new node ids, the spliced chain for 0..N references and the
// guidance rewrite.

#include "comfy_workflows/synthesize.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

// Exercises the splicing of reference images into a workflow graph, from small graphs built with
// node() and link(). find_conditioning_sink locates the input to extend, the VAE link and the
// nearest guidance node; fresh_node_ids supplies unused ids; splice_reference_chain returns a new
// graph with the chain inserted. Most tests start from flux_graph() and change one node with
// with(), so the expected graphs and refusals depend on its ids and links. The last tests cover
// is_spliceable, which works on raw text, and the slot names derived from roles.
json node(std::string type, json inputs, std::string title = "") {
    json out{{"class_type", std::move(type)}, {"inputs", std::move(inputs)}};
    if (!title.empty()) out["_meta"] = {{"title", std::move(title)}};
    return out;
}

// A connection in an API graph is a two-element array of the source node id and its output slot.
// An array of any other length is not taken as a link, as one of the refusal rows shows.
json link(std::string id, int slot = 0) {
    return json::array({std::move(id), slot});
}

// Ids 1..9: a text encoder through FluxGuidance into a BasicGuider, one VAE.
json flux_graph() {
    // The VAE link uses slot 2 so that code which assumed slot 0 would be caught. The largest id
    // is 9, so new nodes start at 10. There is no save node, which the splice accepts but the
    // check of is_spliceable does not.
    return {
        {"1", node("UNETLoader", {{"unet_name", "flux2.safetensors"}})},
        {"3", node("CLIPLoader", {{"clip_name", "enc.safetensors"}})},
        {"4", node("VAELoader", {{"vae_name", "vae.safetensors"}})},
        {"5", node("CLIPTextEncode", {{"clip", link("3")}, {"text", ""}}, "tol:positive")},
        {"6", node("FluxGuidance", {{"conditioning", link("5")}, {"guidance", 4}})},
        {"7", node("BasicGuider", {{"model", link("1")}, {"conditioning", link("6")}})},
        {"8", node("VAEDecode", {{"samples", link("9")}, {"vae", link("4", 2)}})},
        {"9", node("SamplerCustomAdvanced", {{"guider", link("7")}})},
    };
}

// The graph is taken by value, so the caller's copy stays as it was. A null value means removal,
// and other values replace the node or add it. Links to a removed node are left dangling on
// purpose.
json with(json graph, const std::string& id, json value) {
    if (value.is_null()) {
        graph.erase(id);
    } else {
        graph[id] = std::move(value);
    }
    return graph;
}

const std::string NO_SINK =
    "This workflow has no conditioning sink the app recognizes — a compiled shot needs a "
    "BasicGuider or a KSampler to attach its reference chain to.";
const std::string TWO_SINKS =
    "This workflow has more than one conditioning sink, so there is no single place to attach a "
    "reference chain. Pin a simpler FLUX.2 workflow, or use Auto.";
const std::string NO_DECODER =
    "This workflow has no VAEDecode node, so the app cannot tell which VAE to encode the "
    "references with.";
const std::string TWO_DECODERS =
    "This workflow has more than one VAEDecode node, so the app cannot tell which VAE to encode "
    "the references with.";

struct RefusalCase {
    std::string what;
    json graph;
    std::string error;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.what;
}

class SinkRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SinkRefusal, NamesTheProblem) {
    const auto sink = find_conditioning_sink(GetParam().graph);
    // Must be an assertion that stops the test, because reading error() from a result that holds a
    // value is undefined.
    ASSERT_FALSE(sink.has_value());
    EXPECT_EQ(sink.error(), GetParam().error);
    const std::vector<ChainReference> refs = {{"a.png", "subject"}};
    // The splice has to pass on the finder's text unchanged, so each row is checked through both
    // entry points.
    const auto spliced = splice_reference_chain(GetParam().graph, refs, 3.5f);
    ASSERT_FALSE(spliced.has_value());
    EXPECT_EQ(spliced.error(), GetParam().error);
}

// Leaving out the conditioning key and wiring it badly are different refusals: without the key the
// guider does not count as a sink at all, while a literal or a three-element array makes it a sink
// with nothing wired in, and the message names node 7. Decoders are counted before their wiring
// matters, so a second VAEDecode without inputs is already one too many. A single decoder whose
// vae is a literal gives the same text as having none.
INSTANTIATE_TEST_SUITE_P(
    Graphs, SinkRefusal,
    ::testing::Values(
        RefusalCase{"not an object", json::array(), "Workflow JSON is not a map of nodes."},
        RefusalCase{"no sink", with(flux_graph(), "7", nullptr), NO_SINK},
        RefusalCase{"guider without the conditioning key",
                    with(flux_graph(), "7", node("BasicGuider", {{"model", link("1")}})), NO_SINK},
        RefusalCase{"guider and sampler",
                    with(flux_graph(), "10", node("KSampler", {{"positive", link("5")}})),
                    TWO_SINKS},
        RefusalCase{"literal conditioning",
                    with(flux_graph(), "7", node("BasicGuider", {{"conditioning", "none"}})),
                    "This workflow's 7 node has no conditioning wired into it, so there is "
                    "nothing to chain references onto."},
        RefusalCase{"three-element conditioning",
                    with(flux_graph(), "7",
                         node("BasicGuider", {{"conditioning", json::array({"6", 0, 0})}})),
                    "This workflow's 7 node has no conditioning wired into it, so there is "
                    "nothing to chain references onto."},
        RefusalCase{"no decoder", with(flux_graph(), "8", nullptr), NO_DECODER},
        RefusalCase{"an unconnected second decoder",
                    with(flux_graph(), "80", node("VAEDecode", json::object())), TWO_DECODERS},
        RefusalCase{"decoder vae literal",
                    with(flux_graph(), "8", node("VAEDecode", {{"vae", "vae.safetensors"}})),
                    NO_DECODER}));

TEST(FindConditioningSink, ReportsTheSinkVaeAndNearestGuidance) {
    const auto sink = find_conditioning_sink(flux_graph());
    ASSERT_TRUE(sink.has_value()) << sink.error();
    EXPECT_EQ(sink->node_id, "7");
    EXPECT_EQ(sink->input, "conditioning");
    EXPECT_EQ(sink->conditioning, link("6"));
    // The link is reported whole, slot included, so that the encoders of the chain can reuse it as
    // it is.
    EXPECT_EQ(sink->vae, link("4", 2));
    // Node 6 feeds the sink directly. It is the node whose guidance value a splice rewrites.
    EXPECT_EQ(sink->guidance_node, "6");
}

TEST(FindConditioningSink, TakesAKSamplerAdvancedAndWalksBranchesInKeyOrder) {
    // Both guidance nodes sit one link away; "negative" sorts before "positive".
    const json graph = {
        {"1", node("KSamplerAdvanced", {{"positive", link("3")}, {"negative", link("2")}})},
        {"2", node("FluxGuidance", {{"conditioning", link("4")}})},
        {"3", node("FluxGuidance", {{"conditioning", link("4")}})},
        {"5", node("VAEDecode", {{"vae", link("6")}})},
    };
    const auto sink = find_conditioning_sink(graph);
    ASSERT_TRUE(sink.has_value()) << sink.error();
    EXPECT_EQ(sink->input, "positive");
    // The search starts from all inputs of the sink, not just the one the chain attaches to. At
    // equal distance the key order decides, so the node behind the negative input wins although
    // the sink input is positive.
    EXPECT_EQ(sink->guidance_node, "2");
}

TEST(FindConditioningSink, PrefersTheNearerGuidance) {
    // "2" is two links upstream through the key that sorts first; "9" is one.
    const json graph = {
        {"1", node("BasicGuider", {{"a", link("3")}, {"conditioning", link("9")}})},
        {"2", node("FluxGuidance", json::object())},
        {"3", node("Anything", {{"x", link("2")}, {"y", link("404")}})},
        {"9", node("FluxGuidance", json::object())},
        {"5", node("VAEDecode", {{"vae", link("6")}})},
    };
    // The walk goes level by level: nodes 3 and 9 are one link away and node 2 is two, so 9 is
    // found first even though key "a" is visited before "conditioning".
    EXPECT_EQ(find_conditioning_sink(graph)->guidance_node, "9");
    // With node 9 removed, the conditioning link points nowhere, yet it is still a well-formed
    // link and the sink stays valid. The walk passes over the missing nodes 9 and 404 and reaches
    // node 2 through node 3.
    EXPECT_EQ(find_conditioning_sink(with(graph, "9", nullptr))->guidance_node, "2");
}

TEST(FreshNodeIds, ContinueAfterTheLargestNumber) {
    // The values are dummies, since only the keys are looked at. The largest number counts, not
    // the last or the first gap: after 9 comes 10, although 3 is free.
    const json numeric = {{"1", 0}, {"9", 0}, {"2", 0}};
    EXPECT_EQ(fresh_node_ids(numeric, 3), (std::vector<std::string>{"10", "11", "12"}));
    // Leading zeros and a plus sign are read as numbers, giving 7 and 12. The largest is 12, so
    // numbering continues at 13.
    const json padded = {{"007", 0}, {"+12", 0}, {"-30", 0}, {"abc", 0}};
    EXPECT_EQ(fresh_node_ids(padded, 2), (std::vector<std::string>{"13", "14"}));
    // Without a numeric key the count starts at 1; the empty key is no number either.
    const json words = {{"a", 0}, {"b", 0}, {"", 0}};
    EXPECT_EQ(fresh_node_ids(words, 2), (std::vector<std::string>{"1", "2"}));
    // Twenty nines do not fit in 64 bits. Such a key is passed over instead of wrapping around or
    // blocking the search, so 4 is the largest and 5 follows.
    const json overflow = {{"99999999999999999999", 0}, {"4", 0}};
    EXPECT_EQ(fresh_node_ids(overflow, 1), (std::vector<std::string>{"5"}));
    EXPECT_TRUE(fresh_node_ids(numeric, 0).empty());
}

// Builds the four nodes expected for one reference, in the order load, scale, encode,
// ReferenceLatent. The last one, r, carries the bare title and is what the next group or the sink
// links to. The VAE link is fixed to the one in flux_graph(), so this helper suits that graph
// alone.
json chain_group(const std::string& base, const std::string& l, const std::string& s,
                 const std::string& e, const std::string& r, const std::string& image,
                 const json& conditioning) {
    return {
        {l, node("LoadImage", {{"image", image}}, base + ":load")},
        {s, node("ImageScaleToTotalPixels",
                 {{"image", link(l)},
                  {"upscale_method", "area"},
                  {"megapixels", 1.0},
                  {"resolution_steps", 1}},
                 base + ":scale")},
        {e, node("VAEEncode", {{"pixels", link(s)}, {"vae", link("4", 2)}}, base + ":encode")},
        {r, node("ReferenceLatent", {{"conditioning", conditioning}, {"latent", link(e)}}, base)},
    };
}

struct SpliceCase {
    std::string what;
    std::vector<ChainReference> references;
    std::optional<float> guidance;
    json expected;
};

void PrintTo(const SpliceCase& c, std::ostream* out) {
    *out << c.what;
}

// Guidance is passed as JSON so that a row can expect an integer, a double or null. The value 4 is
// the one flux_graph() already has and so means unchanged.
json expected_graph(const json& groups, const json& sink_conditioning, const json& guidance) {
    json out = flux_graph();
    // The group ids start at 10, so the merge adds nodes and overwrites none of the original ones.
    out.update(groups);
    out["7"]["inputs"]["conditioning"] = sink_conditioning;
    out["6"]["inputs"]["guidance"] = guidance;
    return out;
}

class Splice : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(Splice, ChainsInListOrder) {
    const json before = flux_graph();
    const json graph = flux_graph();
    const auto spliced = splice_reference_chain(graph, GetParam().references, GetParam().guidance);
    ASSERT_TRUE(spliced.has_value()) << spliced.error();
    // Compares the text because nlohmann's equality treats 4 and 4.0 as the same, while dump
    // writes them differently. dump also writes a non-finite number as null, which is what the
    // infinity row expects.
    EXPECT_EQ(spliced->dump(1), GetParam().expected.dump(1));
    EXPECT_EQ(graph, before);
}

json two_groups() {
    json groups = chain_group("pk:ref:location:1", "10", "11", "12", "13", "tol_a.png", link("6"));
    // The second group takes its conditioning from node 13, the end of the first, which makes the
    // two a chain. The number in the title is the position in the whole list, not per role, hence
    // cast:2.
    groups.update(chain_group("pk:ref:cast:2", "14", "15", "16", "17", "tol_b.png", link("13")));
    return groups;
}

// Every reference takes four ids. One reference uses 10 to 13 and the sink moves from node 6 to
// 13; two use 10 to 17 and the sink moves to 17. Node 6 stays in place as the input of the first
// group. Guidance is independent of the references: it can change without any, and a missing value
// leaves the 4 alone.
INSTANTIATE_TEST_SUITE_P(
    References, Splice,
    ::testing::Values(
        SpliceCase{"none, no guidance", {}, std::nullopt, flux_graph()},
        SpliceCase{"none, guidance only", {}, 3.5f, expected_graph(json::object(), link("6"), 3.5)},
        SpliceCase{"one",
                   {{"tol_a.png", "location"}},
                   std::nullopt,
                   expected_graph(chain_group("pk:ref:location:1", "10", "11", "12", "13",
                                              "tol_a.png", link("6")),
                                  link("13"), 4)},
        SpliceCase{"two, ids sort between 1 and 2 as text",
                   {{"tol_a.png", "location"}, {"tol_b.png", "cast"}},
                   2.5f,
                   expected_graph(two_groups(), link("17"), 2.5)},
        // The single-precision value is widened, not rounded to a short decimal.
        SpliceCase{"guidance widened",
                   {},
                   0.1f,
                   expected_graph(json::object(), link("6"), static_cast<double>(0.1f))},
        SpliceCase{"non-finite guidance",
                   {},
                   std::numeric_limits<float>::infinity(),
                   expected_graph(json::object(), link("6"), nullptr)}));

TEST(Splice, WithoutAGuidanceNodeWritesNoGuidance) {
    json graph = flux_graph();
    // Wires the guider straight to the text encoder before node 6 goes, so that no dangling link
    // is left.
    graph["7"]["inputs"]["conditioning"] = link("5");
    graph.erase("6");
    const auto spliced = splice_reference_chain(graph, {}, 5.0f);
    ASSERT_TRUE(spliced.has_value()) << spliced.error();
    // The requested 5.0 is dropped silently: no error is raised and no guidance node is created.
    EXPECT_EQ(*spliced, graph);
}

TEST(Splice, OntoAKSamplerPositive) {
    // Nodes b, c and e are not in the graph, and the splice does not need them: it copies their
    // links without following them to a node. No id is a number, so the new ones are 1 to 4 for
    // load, scale, encode and ReferenceLatent.
    const json graph = {
        {"a", node("KSampler", {{"positive", link("b")}, {"negative", link("c")}})},
        {"d", node("VAEDecode", {{"vae", link("e")}})},
    };
    const std::vector<ChainReference> refs = {{"x.png", "subject"}};
    const auto spliced = splice_reference_chain(graph, refs, std::nullopt);
    ASSERT_TRUE(spliced.has_value()) << spliced.error();
    EXPECT_EQ((*spliced)["a"]["inputs"]["positive"], link("4"));
    // The old target of the positive input becomes the start of the chain, so the original prompt
    // still takes part.
    EXPECT_EQ((*spliced)["4"]["inputs"]["conditioning"], link("b"));
    EXPECT_EQ((*spliced)["3"]["inputs"]["vae"], link("e"));
    EXPECT_EQ((*spliced)["1"]["_meta"]["title"], "pk:ref:subject:1:load");
}

TEST(IsSpliceable, NeedsAValidWorkflowWithOneSink) {
    json graph = flux_graph();
    // The splice tests do without a save node, but this check also applies the import rules, which
    // demand one.
    graph["10"] = node("SaveImage", json::object());
    EXPECT_TRUE(is_spliceable(graph.dump()));
    EXPECT_FALSE(is_spliceable(with(graph, "8", nullptr).dump()));
    EXPECT_FALSE(is_spliceable(flux_graph().dump()));  // no save node: refused on import
    // An object with node and link lists is not a map of node ids and is refused like the empty
    // object after it.
    EXPECT_FALSE(is_spliceable(R"({"nodes":[],"links":[]})"));
    EXPECT_FALSE(is_spliceable("{}"));
    // Text that does not parse gives false and not an exception.
    EXPECT_FALSE(is_spliceable("{not json"));
}

TEST(RefSlotSetForRoles, DropsIndicesKeepsOrder) {
    const std::vector<std::string> roles = {"location", "cast", "subject", "cast", "location"};
    // cast is neither subject nor location, so each occurrence becomes the next item slot, while
    // the repeated location is dropped.
    EXPECT_EQ(ref_slot_set_for_roles(roles),
              (std::vector<std::string>{"location", "item:1", "subject", "item:2"}));
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
