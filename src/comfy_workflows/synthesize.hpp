#pragma once
// Reference-chain synthesis: splicing one LoadImage → ImageScaleToTotalPixels
// → VAEEncode → ReferenceLatent group per reference of a compiled shot into
// any API graph with a single conditioning sink, and the sink search and
// node-id allocation that workflow authoring reuses.
//
// Every function here is pure and may run on any thread; the graph passed in
// is never changed. Errors are one sentence fit to show the user.

#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::imagegen::comfy {

// One reference of a compiled shot, in chain order.
struct ChainReference {
    // The upload name, as the instance's input folder knows it.
    std::string image;
    // What the reference is for; used only in the spliced nodes' titles.
    std::string role;
};

// Where a reference chain attaches.
struct ConditioningSink {
    std::string node_id;
    // "conditioning" on a BasicGuider, "positive" on a KSampler.
    std::string input;
    // Copies of the link in that input and of the single VAEDecode's `vae`.
    nlohmann::json conditioning;
    nlohmann::json vae;
    // The first FluxGuidance met walking upstream from the sink.
    std::optional<std::string> guidance_node;
};

// An input value [source id, output index]: exactly two elements, a string first.
bool is_api_link(const nlohmann::json& value);

// The graph's single BasicGuider (with "conditioning") or KSampler* (with
// "positive") and its single VAEDecode. Fails when the graph is not an
// object, has no sink or several, the sink's input is not a link, or there is
// not exactly one VAEDecode with a linked `vae`.
std::expected<ConditioningSink, std::string> find_conditioning_sink(const nlohmann::json& graph);

// `count` decimal ids, from one past the graph's largest numeric id (1 when
// none is numeric), skipping ids the graph already has.
std::vector<std::string> fresh_node_ids(const nlohmann::json& graph, std::size_t count);

// A copy of the graph with one untagged group per reference, titled
// "pk:ref:<role>:<n>", chained in list order between the sink's former
// conditioning and the sink; a guidance value is written into the guidance
// node when there is one (a non-finite value as null). Fails with the sink
// search's sentence.
std::expected<nlohmann::json, std::string> splice_reference_chain(
    const nlohmann::json& graph, std::span<const ChainReference> references,
    std::optional<float> guidance);

// The workflow text passes parse_api_workflow and has a sink a chain can
// attach to; every failure is false.
bool is_spliceable(std::string_view workflow_json);

// The canonical slots the roles fill, in the roles' order.
std::vector<std::string> ref_slot_set_for_roles(std::span<const std::string> roles);

}  // namespace tolvane::imagegen::comfy
