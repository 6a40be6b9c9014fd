/*
 * Writes out the built-in ComfyUI graphs as JSON objects keyed by node id, with one builder per
 * model family and an id lookup that picks the builder and its variant. Nodes refer to each other
 * by id through links, so a node may be linked before it is added, as long as it exists when the
 * builder returns. Titles starting with "tol:" mark the prompt, parameter, picture and output
 * nodes; other titles are plain labels. Prompts are left empty and pictures are placeholder names,
 * while model files, sizes and step counts carry working defaults.
 */
#include "comfy_workflows/builtin_graphs.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace tolvane::imagegen::comfy {
namespace {

using nlohmann::json;

// Shared by the FLUX.2 and MiniMax graphs; the SDXL sampler starts from seed 0 instead.
constexpr std::uint64_t BAKED_SEED = 730735359297323;

// The four ids belong, in order, to the nodes that load, scale and encode the picture and then
// attach its latent to the conditioning. The views are not owned, so the text behind them must
// outlive the group; here it comes from string literals.
struct Group {
    std::string_view slot;
    std::array<std::string_view, 4> ids;
};

// The six FLUX.2 entries share one base graph and differ in their chain of
// reference groups, each conditioned on the one before.
json flux2_graph(std::span<const Group> groups) {
    // The model runs from the loader (1) through the LoRA (2) to the guider (60), and the text
    // from the encoder (40) through the guidance (41) into the reference chain. Width and height
    // stand in both the scheduler (63) and the empty latent (64), so a change of size has to reach
    // both nodes.
    json graph = {
        {"1",
         make_node("UNETLoader",
                   {{"unet_name", "flux2_dev_fp8mixed.safetensors"}, {"weight_dtype", "default"}},
                   "Load UNET (FLUX.2 dev)")},
        {"2", make_node("LoraLoaderModelOnly",
                        {{"model", api_link("1")},
                         {"lora_name", "Flux2TurboComfyv2.safetensors"},
                         {"strength_model", 1}},
                        "tol:turbo")},
        {"3", make_node("CLIPLoader",
                        {{"clip_name", "mistral_3_small_flux2_fp8.safetensors"},
                         {"type", "flux2"},
                         {"device", "default"}},
                        "Load Text Encoder (flux2)")},
        {"4", make_node("VAELoader", {{"vae_name", "flux2-vae.safetensors"}}, "Load VAE")},
        {"40",
         make_node("CLIPTextEncode", {{"clip", api_link("3")}, {"text", ""}}, "tol:positive")},
        {"41", make_node("FluxGuidance", {{"conditioning", api_link("40")}, {"guidance", 4}},
                         "Flux Guidance (baked)")},
        {"61", make_node("RandomNoise", {{"noise_seed", BAKED_SEED}}, "tol:params")},
        {"62", make_node("KSamplerSelect", {{"sampler_name", "euler"}}, "Sampler (euler)")},
        {"63", make_node("Flux2Scheduler", {{"steps", 8}, {"width", 1024}, {"height", 1024}},
                         "tol:params")},
        {"64", make_node("EmptyFlux2LatentImage",
                         {{"width", 1024}, {"height", 1024}, {"batch_size", 1}}, "tol:params")},
        {"65", make_node("SamplerCustomAdvanced",
                         {{"noise", api_link("61")},
                          {"guider", api_link("60")},
                          {"sampler", api_link("62")},
                          {"sigmas", api_link("63")},
                          {"latent_image", api_link("64")}},
                         "Sampler (advanced)")},
        {"66", make_node("VAEDecode", {{"samples", api_link("65")}, {"vae", api_link("4")}},
                         "VAE Decode")},
        {"67", make_node("SaveImage", {{"images", api_link("66")}, {"filename_prefix", "tolvane"}},
                         "tol:output")},
    };
    // Holds the id of the node whose conditioning the next reader takes. For
    // "builtin:flux2-two-ref" node 50 reads 41, node 73 reads 50 and the guider reads 73; with no
    // groups the guider reads 41 directly.
    std::string_view conditioning = "41";
    for (const Group& group : groups) {
        const std::string slot(group.slot);
        // The subject group predates the others and keeps its shorter titles.
        const bool subject = group.slot == "subject";
        // This copies the array of views, not the characters, so keeping `latent` in
        // `conditioning` past the end of the iteration is sound: both point at the literal.
        const auto [picture, scale, encode, latent] = group.ids;
        graph[std::string(picture)] =
            make_node("LoadImage", {{"image", placeholder_image(slot)}}, "tol:ref:" + slot);
        // Each picture is brought to about one megapixel before encoding, so the size of its
        // latent does not depend on the size of the file the user chose.
        graph[std::string(scale)] =
            make_node("ImageScaleToTotalPixels",
                      {{"image", api_link(picture)},
                       {"upscale_method", "area"},
                       {"megapixels", 1},
                       {"resolution_steps", 1}},
                      subject ? std::string("Scale Reference") : "Scale Reference (" + slot + ")");
        // Encoding uses the same VAE (4) as the final decode, which keeps references and result in
        // one latent space.
        graph[std::string(encode)] = make_node(
            "VAEEncode", {{"pixels", api_link(scale)}, {"vae", api_link("4")}},
            subject ? std::string("Encode Reference") : "Encode Reference (" + slot + ")");
        graph[std::string(latent)] =
            make_node("ReferenceLatent",
                      {{"conditioning", api_link(conditioning)}, {"latent", api_link(encode)}},
                      "Reference Latent (" + slot + ")");
        conditioning = latent;
    }
    // Added after the loop because only then is the end of the chain known. The sampler (65)
    // already links to this id, so the guider must keep it.
    graph["60"] = make_node("BasicGuider",
                            {{"model", api_link("2")}, {"conditioning", api_link(conditioning)}},
                            "Basic Guider");
    return graph;
}

// The ids of the three groups avoid each other and the base graph, which takes 1 to 4, 40, 41 and
// 60 to 67. Nodes are assigned by key, so a clash would silently replace a node; a further group
// needs four unused ids.
constexpr Group SUBJECT = {"subject", {"10", "20", "30", "50"}};

Group second(std::string_view slot) {
    return {slot, {"70", "71", "72", "73"}};
}

// A graph can hold one group from each of these helpers. A second call to the same one would reuse
// its ids and overwrite the first group.
Group third(std::string_view slot) {
    return {slot, {"80", "81", "82", "83"}};
}

json sdxl_graph(bool image_to_image) {
    // The checkpoint loader (13) supplies the model on output 0, the text encoder on 1 and the VAE
    // on 2. Image-to-image starts from the encoded picture (21) at denoise 0.65, text-to-image
    // from an empty latent (19) at full denoise. Both arms of the denoise choice are wrapped in
    // json so that the 1 stays an integer; a plain 0.65 : 1 would turn it into the double 1.0.
    json graph = {
        {"8", make_node("SaveImage", {{"filename_prefix", "tolvane"}, {"images", api_link("18")}},
                        "tol:output")},
        {"13", make_node("CheckpointLoaderSimple",
                         {{"ckpt_name",
                           "SDXL_1dot0/juggernautXL_ragnarokBy_checkpoint_SDXL_1dot0.safetensors"}},
                         "Load Checkpoint")},
        {"15",
         make_node("CLIPTextEncode", {{"text", ""}, {"clip", api_link("13", 1)}}, "tol:positive")},
        {"16", make_node("CLIPTextEncode",
                         {{"text", "text, watermark, lowres, bad anatomy, blurry, deformed"},
                          {"clip", api_link("13", 1)}},
                         "tol:negative")},
        {"17", make_node("KSampler",
                         {{"seed", 0},
                          {"steps", 30},
                          {"cfg", 3},
                          {"sampler_name", "dpmpp_2m_sde"},
                          {"scheduler", "simple"},
                          {"denoise", image_to_image ? json(0.65) : json(1)},
                          {"model", api_link("13")},
                          {"positive", api_link("15")},
                          {"negative", api_link("16")},
                          {"latent_image", api_link(image_to_image ? "21" : "19")}},
                         "tol:params")},
        {"18", make_node("VAEDecode", {{"samples", api_link("17")}, {"vae", api_link("13", 2)}},
                         "VAE Decode")},
    };
    // Must follow the same flag as the sampler's latent_image link, or that link would name an
    // absent node. The image-to-image graph has no width or height input: its output size comes
    // from the picture.
    if (image_to_image) {
        graph["20"] = make_node("LoadImage", {{"image", "tolvane-subject-placeholder.png"}},
                                "tol:ref:subject");
        graph["21"] = make_node(
            "VAEEncode", {{"pixels", api_link("20")}, {"vae", api_link("13", 2)}}, "VAE Encode");
    } else {
        graph["19"] =
            make_node("EmptyLatentImage", {{"width", 1024}, {"height", 1024}, {"batch_size", 1}},
                      "tol:params");
    }
    return graph;
}

json minimax_graph(bool reference_to_video) {
    // Selects the diffusion model file; the same flag picks the matching conditioning node further
    // down, and the two have to stay paired.
    const std::string_view variant = reference_to_video ? "ref2va" : "fl2va";
    // Node 20 is linked here but added below: the guider reads its output 0 as conditioning and
    // the sampler its output 1 as the starting latent. The sampler's single result is decoded
    // twice, by the video VAE (3) and the audio VAE (4), and node 50 joins the two. The prompt
    // sits in the `value` input of a string node (10), not in the `text` of a CLIPTextEncode as in
    // the still graphs.
    json graph = {
        {"1", make_node(
                  "UNETLoader",
                  {{"unet_name", "minimax_h3_" + std::string(variant) + "_pruned_bf16.safetensors"},
                   {"weight_dtype", "default"}},
                  "Load Diffusion Model (MiniMax H3 " + std::string(variant) + ")")},
        {"2", make_node("CLIPLoader",
                        {{"clip_name", "qwen3vl_32b_minimax_h3_bf16.safetensors"},
                         {"type", "minimax"},
                         {"device", "default"}},
                        "Load CLIP (Qwen3-VL for MiniMax H3)")},
        {"3", make_node("VAELoader", {{"vae_name", "minimax_h3_video_vae_fp16.safetensors"}},
                        "VAELoader (video)")},
        {"4", make_node("VAELoader", {{"vae_name", "minimax_h3_audio_vae_fp32.safetensors"}},
                        "VAELoader (audio)")},
        {"10", make_node("PrimitiveStringMultiline", {{"value", ""}}, "tol:positive")},
        {"30", make_node("RandomNoise", {{"noise_seed", BAKED_SEED}}, "tol:params")},
        {"31", make_node("KSamplerSelect", {{"sampler_name", "res_multistep"}},
                         "Sampler (res_multistep)")},
        {"32",
         make_node(
             "BasicScheduler",
             {{"scheduler", "simple"}, {"steps", 20}, {"denoise", 1}, {"model", api_link("1")}},
             "tol:params")},
        {"33",
         make_node("BasicGuider", {{"model", api_link("1")}, {"conditioning", api_link("20")}},
                   "Basic Guider")},
        {"34", make_node("SamplerCustomAdvanced",
                         {{"noise", api_link("30")},
                          {"guider", api_link("33")},
                          {"sampler", api_link("31")},
                          {"sigmas", api_link("32")},
                          {"latent_image", api_link("20", 1)}},
                         "Sampler (advanced)")},
        {"40", make_node("VAEDecode", {{"samples", api_link("34")}, {"vae", api_link("3")}},
                         "VAE Decode")},
        {"41", make_node("VAEDecodeAudio", {{"samples", api_link("34")}, {"vae", api_link("4")}},
                         "VAE Decode Audio")},
        {"50",
         make_node(
             "CreateVideo",
             {{"fps", 24}, {"bit_depth", 8}, {"images", api_link("40")}, {"audio", api_link("41")}},
             "Create Video")},
        {"60", make_node("SaveVideo",
                         {{"filename_prefix", "video/tolvane"},
                          {"format", "mp4"},
                          {"codec", "h264"},
                          {"video-preview", ""},
                          {"video", api_link("50")}},
                         "tol:output")},
    };
    // Both branches fill ids 11, 12 and 20, so the links above hold for either variant.
    if (reference_to_video) {
        graph["11"] = make_node("LoadImage", {{"image", "tolvane-subject-placeholder.png"}},
                                "tol:ref:subject");
        graph["12"] = make_node("LoadImage", {{"image", "tolvane-location-placeholder.png"}},
                                "tol:ref:location");
        // The dotted names are flat keys of `inputs`, not nested objects. Subject goes to index 0
        // and location to index 1. This node also takes the audio VAE, which the image-to-video
        // node does without.
        graph["20"] = make_node("MiniMaxH3ReferenceToVideo",
                                {{"clip", api_link("2")},
                                 {"vae", api_link("3")},
                                 {"audio_vae", api_link("4")},
                                 {"prompt", api_link("10")},
                                 {"width", 864},
                                 {"height", 480},
                                 {"length", 124},
                                 {"ref_image_size", "match"},
                                 {"ref_images.ref_image_0", api_link("11")},
                                 {"ref_images.ref_image_1", api_link("12")}},
                                "tol:params");
    } else {
        // The file names are spelled out because placeholder_image("first") would give
        // "tolvane-first-placeholder.png", without the word "frame".
        graph["11"] = make_node("LoadImage", {{"image", "tolvane-first-frame-placeholder.png"}},
                                "tol:frame:first");
        graph["12"] = make_node("LoadImage", {{"image", "tolvane-last-frame-placeholder.png"}},
                                "tol:frame:last");
        graph["20"] = make_node("MiniMaxH3ImageToVideo",
                                {{"clip", api_link("2")},
                                 {"vae", api_link("3")},
                                 {"prompt", api_link("10")},
                                 {"width", 864},
                                 {"height", 480},
                                 {"length", 124},
                                 {"first_frame", api_link("11")},
                                 {"last_frame", api_link("12")}},
                                "tol:params");
    }
    return graph;
}

}  // namespace

// Builds one node in ComfyUI's API format. The double braces around the title matter: with a
// single pair nlohmann would read the two strings as an array, and `_meta` would not be an object.
json make_node(std::string_view class_type, json inputs, std::string_view title) {
    return json{
        {"class_type", class_type}, {"inputs", std::move(inputs)}, {"_meta", {{"title", title}}}};
}

// A link is the pair of source node id and output index: api_link("13", 1) gives ["13", 1]. The id
// stays a string because it has to match a key of the graph.
json api_link(std::string_view node_id, int output) {
    return json::array({node_id, output});
}

// Colons become hyphens and other characters are kept, so "item:1" gives
// "tolvane-item-1-placeholder.png".
std::string placeholder_image(std::string_view slot) {
    std::string out = "tolvane-";
    for (char c : slot) out += c == ':' ? '-' : c;
    return out + "-placeholder.png";
}

// Builds a fresh graph on each call, so the caller may change the result freely. Ids are matched
// in full, prefix included.
json builtin_graph(std::string_view id) {
    if (id == "builtin:flux2-txt2img") return flux2_graph({});
    if (id == "builtin:flux2-subject-ref") return flux2_graph(std::array{SUBJECT});
    // The temporary array lives until the end of the full expression, which is long enough for the
    // span the builder reads.
    if (id == "builtin:flux2-two-ref") return flux2_graph(std::array{SUBJECT, second("item:1")});
    if (id == "builtin:flux2-three-ref") {
        return flux2_graph(std::array{SUBJECT, second("item:1"), third("item:2")});
    }
    if (id == "builtin:flux2-subject-location-ref") {
        return flux2_graph(std::array{SUBJECT, second("location")});
    }
    if (id == "builtin:flux2-three-ref-location") {
        // Here location takes ids 70 to 73 and item:1 moves to 80 to 83, while the two-reference
        // graph has item:1 at 70 to 73. Slots are therefore told apart by their titles, not by
        // node ids.
        return flux2_graph(std::array{SUBJECT, second("location"), third("item:1")});
    }
    if (id == "builtin:sdxl-txt2img") return sdxl_graph(false);
    if (id == "builtin:sdxl-img2img-subject") return sdxl_graph(true);
    if (id == "builtin:minimax-h3-video") return minimax_graph(false);
    if (id == "builtin:minimax-h3-ref2vid") return minimax_graph(true);
    // An unknown id gives JSON null instead of an exception, so callers can test the result with
    // is_null().
    return nullptr;
}

}  // namespace tolvane::imagegen::comfy
