/*
 * Builds a table of node classes, with the JSON schema and the role of each, and answers lookups
 * in it. The classes are written as compact rows, with small functions forming the input
 * declarations, and schema_of expands a row into the full answer. Model file names enter the rows
 * from the folders given to the constructor, so later changes to those folders do not show. After
 * construction the table is only read, so lookups need no lock.
 */
#include "comfyui/node_catalogue.hpp"

namespace tolvane::standins::comfyui {

namespace {

using nlohmann::json;

// One class as written below: its inputs as {"name": declaration} objects in
// declaration order, its outputs as (type, name) pairs.
struct ClassLine {
    std::string name;
    std::string category;
    // Holds what ordered() returns. It must be an object even for a class without required inputs,
    // since schema_of reads it with value(), which throws on null.
    json required;
    // Null when the class has no optional inputs; otherwise it must come from ordered(), as
    // schema_of reads both of its keys without a fallback.
    json optional;
    std::vector<std::pair<std::string, std::string>> outputs;
    // Rows that leave the role out get Plain, so a class that samples or saves has to name its
    // own.
    NodeRole role = NodeRole::Plain;
};

// A declaration is an array of the type name and an object of options: int_spec(20, 1, 10000)
// gives ["INT", {"default": 20, "min": 1, "max": 10000}]. The bounds are only reported; nothing
// here holds a value against them.
json int_spec(int fallback, int low, int high) {
    return json::array({"INT", {{"default", fallback}, {"min", low}, {"max", high}}});
}

json float_spec(double fallback, double low, double high) {
    return json::array({"FLOAT", {{"default", fallback}, {"min", low}, {"max", high}}});
}

// The upper bound is 2^64 - 1, which no signed 64-bit integer can hold, so the JSON keeps it as an
// unsigned number.
json seed_spec() {
    return json::array({"INT",
                        {{"default", 0},
                         {"min", 0},
                         {"max", 18446744073709551615ull},
                         {"control_after_generate", true}}});
}

// The default is always empty; the filename prefixes, which need another one, write out their
// declarations in the class list.
json text_spec(bool multiline) {
    return json::array({"STRING", {{"multiline", multiline}, {"default", ""}}});
}

// A linked input has no options, so its array holds the type name alone, such as ["MODEL"].
json link_spec(std::string_view type) {
    return json::array({type});
}

// In place of a type name the first element is the array of choices itself: combo({"auto", "mp4"})
// gives [["auto", "mp4"], {}]. A model folder without files gives [[], {}].
json combo(const std::vector<std::string>& choices, json options = json::object()) {
    return json::array({choices, std::move(options)});
}

// The members of `inputs` in their written order (nlohmann sorts object keys).
json ordered(std::initializer_list<std::pair<std::string, json>> inputs) {
    // The object finds a declaration by name and the array keeps the sequence. For width, height
    // and batch_size the object lists batch_size first, while order still starts with width. Names
    // must differ within one call: a repeated one would replace the earlier declaration and stand
    // twice in order.
    json object = json::object();
    json order = json::array();
    for (const auto& [name, declaration] : inputs) {
        object[name] = declaration;
        order.push_back(name);
    }
    return {{"inputs", object}, {"order", order}};
}

// Takes the pairs made by ordered() apart again: declarations go under input and names under
// input_order, each split into required and, where the class has them, optional.
json schema_of(const ClassLine& line) {
    json outputs = json::array();
    json names = json::array();
    json is_list = json::array();
    // The three output arrays run in step, one element per output: SamplerCustomAdvanced gets
    // ["LATENT", "LATENT"], ["output", "denoised_output"] and [false, false]. A class with no
    // outputs, such as SaveImage, gets empty arrays and not null, because they start out as
    // json::array().
    for (const auto& [type, name] : line.outputs) {
        outputs.push_back(type);
        names.push_back(name);
        is_list.push_back(false);
    }
    json input = {{"required", line.required.value("inputs", json::object())}};
    json order = {{"required", line.required.value("order", json::array())}};
    if (!line.optional.is_null()) {
        input["optional"] = line.optional["inputs"];
        order["optional"] = line.optional["order"];
    }
    // Follows from the role, so a new role that saves something has to be added here too, or its
    // classes would be reported as no output nodes.
    const bool output_node = line.role == NodeRole::SaveOutput ||
                             line.role == NodeRole::PreviewOutput ||
                             line.role == NodeRole::SaveAnimated;
    return {{"input", input},
            {"input_order", order},
            {"output", outputs},
            {"output_is_list", is_list},
            {"output_name", names},
            {"name", line.name},
            {"display_name", line.name},
            {"description", ""},
            {"python_module", "nodes"},
            {"category", line.category},
            {"output_node", output_node}};
}

// A folder missing from the map counts as empty, so its loader class stays in the catalogue with a
// picker that offers nothing.
std::vector<std::string> folder(const ModelFolders& folders, const std::string& name) {
    auto found = folders.find(name);
    return found == folders.end() ? std::vector<std::string>{} : found->second;
}

// Each row fills ClassLine by position: name, category, required, optional, outputs, role. The
// constructor derives schema and entry from the row alone. Rows may stand in any order, since they
// end in a map keyed by name.
std::vector<ClassLine> class_lines(const ModelFolders& folders) {
    // KSampler and KSamplerSelect share the first list, KSampler and BasicScheduler the second, so
    // a change reaches both.
    const json samplers = combo({"euler", "euler_ancestral", "dpmpp_2m", "dpmpp_2m_sde"});
    const json schedulers = combo({"normal", "karras", "simple", "sgm_uniform"});
    return {
        {"CheckpointLoaderSimple",
         "loaders",
         ordered({{"ckpt_name", combo(folder(folders, "checkpoints"))}}),
         nullptr,
         {{"MODEL", "MODEL"}, {"CLIP", "CLIP"}, {"VAE", "VAE"}}},
        {"UNETLoader",
         "advanced/loaders",
         ordered({{"unet_name", combo(folder(folders, "diffusion_models"))},
                  {"weight_dtype", combo({"default", "fp8_e4m3fn", "fp8_e5m2"})}}),
         nullptr,
         {{"MODEL", "MODEL"}}},
        {"CLIPLoader",
         "advanced/loaders",
         ordered({{"clip_name", combo(folder(folders, "text_encoders"))},
                  {"type", combo({"stable_diffusion", "flux2", "minimax_h3"})}}),
         nullptr,
         {{"CLIP", "CLIP"}}},
        {"VAELoader",
         "loaders",
         ordered({{"vae_name", combo(folder(folders, "vae"))}}),
         nullptr,
         {{"VAE", "VAE"}}},
        {"LoraLoaderModelOnly",
         "loaders",
         ordered({{"model", link_spec("MODEL")},
                  {"lora_name", combo(folder(folders, "loras"))},
                  {"strength_model", float_spec(1.0, -100.0, 100.0)}}),
         nullptr,
         {{"MODEL", "MODEL"}}},
        {"CLIPTextEncode",
         "conditioning",
         ordered({{"text", text_spec(true)}, {"clip", link_spec("CLIP")}}),
         nullptr,
         {{"CONDITIONING", "CONDITIONING"}}},
        {"PrimitiveStringMultiline",
         "utils/primitive",
         ordered({{"value", text_spec(true)}}),
         nullptr,
         {{"STRING", "STRING"}}},
        {"FluxGuidance",
         "advanced/conditioning/flux",
         ordered({{"conditioning", link_spec("CONDITIONING")},
                  {"guidance", float_spec(3.5, 0.0, 100.0)}}),
         nullptr,
         {{"CONDITIONING", "CONDITIONING"}}},
        {"ReferenceLatent",
         "advanced/conditioning/edit_models",
         ordered({{"conditioning", link_spec("CONDITIONING")}}),
         ordered({{"latent", link_spec("LATENT")}}),
         {{"CONDITIONING", "CONDITIONING"}}},
        {"ConditioningSink",
         "conditioning",
         ordered({{"conditioning", link_spec("CONDITIONING")}}),
         nullptr,
         {{"CONDITIONING", "CONDITIONING"}}},
        {"EmptyLatentImage",
         "latent",
         ordered({{"width", int_spec(512, 16, 16384)},
                  {"height", int_spec(512, 16, 16384)},
                  {"batch_size", int_spec(1, 1, 4096)}}),
         nullptr,
         {{"LATENT", "LATENT"}}},
        {"EmptyFlux2LatentImage",
         "latent",
         ordered({{"width", int_spec(1024, 16, 16384)},
                  {"height", int_spec(1024, 16, 16384)},
                  {"batch_size", int_spec(1, 1, 4096)}}),
         nullptr,
         {{"LATENT", "LATENT"}}},
        {"KSampler",
         "sampling",
         ordered({{"model", link_spec("MODEL")},
                  {"seed", seed_spec()},
                  {"steps", int_spec(20, 1, 10000)},
                  {"cfg", float_spec(8.0, 0.0, 100.0)},
                  {"sampler_name", samplers},
                  {"scheduler", schedulers},
                  {"positive", link_spec("CONDITIONING")},
                  {"negative", link_spec("CONDITIONING")},
                  {"latent_image", link_spec("LATENT")},
                  {"denoise", float_spec(1.0, 0.0, 1.0)}}),
         nullptr,
         {{"LATENT", "LATENT"}},
         NodeRole::Sampler},
        {"RandomNoise",
         "sampling/custom_sampling/noise",
         ordered({{"noise_seed", seed_spec()}}),
         nullptr,
         {{"NOISE", "NOISE"}}},
        {"KSamplerSelect",
         "sampling/custom_sampling/samplers",
         ordered({{"sampler_name", samplers}}),
         nullptr,
         {{"SAMPLER", "SAMPLER"}}},
        {"BasicScheduler",
         "sampling/custom_sampling/schedulers",
         ordered({{"model", link_spec("MODEL")},
                  {"scheduler", schedulers},
                  {"steps", int_spec(20, 1, 10000)},
                  {"denoise", float_spec(1.0, 0.0, 1.0)}}),
         nullptr,
         {{"SIGMAS", "SIGMAS"}}},
        {"Flux2Scheduler",
         "sampling/custom_sampling/schedulers",
         ordered({{"steps", int_spec(20, 1, 4096)},
                  {"width", int_spec(1024, 16, 16384)},
                  {"height", int_spec(1024, 16, 16384)}}),
         nullptr,
         {{"SIGMAS", "SIGMAS"}}},
        {"BasicGuider",
         "sampling/custom_sampling/guiders",
         ordered({{"model", link_spec("MODEL")}, {"conditioning", link_spec("CONDITIONING")}}),
         nullptr,
         {{"GUIDER", "GUIDER"}}},
        {"SamplerCustomAdvanced",
         "sampling/custom_sampling",
         ordered({{"noise", link_spec("NOISE")},
                  {"guider", link_spec("GUIDER")},
                  {"sampler", link_spec("SAMPLER")},
                  {"sigmas", link_spec("SIGMAS")},
                  {"latent_image", link_spec("LATENT")}}),
         nullptr,
         {{"LATENT", "output"}, {"LATENT", "denoised_output"}},
         NodeRole::Sampler},
        {"VAEDecode",
         "latent",
         ordered({{"samples", link_spec("LATENT")}, {"vae", link_spec("VAE")}}),
         nullptr,
         {{"IMAGE", "IMAGE"}}},
        {"VAEEncode",
         "latent",
         ordered({{"pixels", link_spec("IMAGE")}, {"vae", link_spec("VAE")}}),
         nullptr,
         {{"LATENT", "LATENT"}}},
        {"VAEDecodeAudio",
         "latent/audio",
         ordered({{"samples", link_spec("LATENT")}, {"vae", link_spec("VAE")}}),
         nullptr,
         {{"AUDIO", "AUDIO"}}},
        {"LoadImage",
         "image",
         ordered({{"image", combo({}, {{"image_upload", true}})}}),
         nullptr,
         {{"IMAGE", "IMAGE"}, {"MASK", "MASK"}}},
        {"ImageScaleToTotalPixels",
         "image/upscaling",
         ordered({{"image", link_spec("IMAGE")},
                  {"upscale_method", combo({"nearest-exact", "bilinear", "area", "lanczos"})},
                  {"megapixels", float_spec(1.0, 0.01, 16.0)}}),
         nullptr,
         {{"IMAGE", "IMAGE"}}},
        {"MiniMaxH3ImageToVideo",
         "conditioning/video_models",
         ordered({{"positive", link_spec("CONDITIONING")},
                  {"vae", link_spec("VAE")},
                  {"width", int_spec(1280, 16, 8192)},
                  {"height", int_spec(720, 16, 8192)},
                  {"length", int_spec(121, 1, 8192)}}),
         ordered({{"start_image", link_spec("IMAGE")}, {"end_image", link_spec("IMAGE")}}),
         {{"CONDITIONING", "positive"}, {"LATENT", "latent"}}},
        {"MiniMaxH3ReferenceToVideo",
         "conditioning/video_models",
         ordered({{"positive", link_spec("CONDITIONING")},
                  {"vae", link_spec("VAE")},
                  {"length", int_spec(121, 1, 8192)}}),
         ordered({{"reference_image", link_spec("IMAGE")}}),
         {{"CONDITIONING", "positive"}, {"LATENT", "latent"}}},
        {"CreateVideo",
         "image/video",
         ordered({{"images", link_spec("IMAGE")}, {"fps", float_spec(24.0, 1.0, 120.0)}}),
         ordered({{"audio", link_spec("AUDIO")}}),
         {{"VIDEO", "VIDEO"}}},
        {"SaveImage",
         "image",
         ordered({{"images", link_spec("IMAGE")},
                  {"filename_prefix", json::array({"STRING", {{"default", "ComfyUI"}}})}}),
         nullptr,
         {},
         NodeRole::SaveOutput},
        {"PreviewImage",
         "image",
         ordered({{"images", link_spec("IMAGE")}}),
         nullptr,
         {},
         NodeRole::PreviewOutput},
        {"SaveAnimatedWEBP",
         "image/animation",
         ordered({{"images", link_spec("IMAGE")},
                  {"filename_prefix", json::array({"STRING", {{"default", "ComfyUI"}}})},
                  {"fps", float_spec(6.0, 0.01, 1000.0)}}),
         nullptr,
         {},
         NodeRole::SaveAnimated},
        {"SaveVideo",
         "image/video",
         ordered({{"video", link_spec("VIDEO")},
                  {"filename_prefix", json::array({"STRING", {{"default", "video/ComfyUI"}}})},
                  {"format", combo({"auto", "mp4"})},
                  {"codec", combo({"auto", "h264"})}}),
         nullptr,
         {},
         NodeRole::SaveAnimated},
    };
}

}  // namespace

// Folders listed with no files are still known folders, which the models route does not refuse. No
// class here picks from upscale_models or embeddings.
ModelFolders default_model_folders() {
    return {{"checkpoints", {"sd_xl_base_1.0.safetensors"}},
            {"diffusion_models", {"flux2-dev-fp8.safetensors"}},
            {"text_encoders", {"mistral_3_small_flux2_fp8.safetensors"}},
            {"vae", {"flux2-vae.safetensors"}},
            {"loras", {"flux2-turbo-lora.safetensors"}},
            {"upscale_models", {}},
            {"embeddings", {}}};
}

NodeCatalogue::NodeCatalogue(const ModelFolders& folders) {
    for (const ClassLine& line : class_lines(folders)) {
        // emplace keeps the first entry of a name, so a second row with the same name would be
        // dropped silently.
        m_classes.emplace(line.name, Entry{schema_of(line), line.role});
    }
}

// The pointer leads into the map and stays valid while the catalogue lives, because no method
// changes or removes an entry. Names are matched exactly, case included.
const nlohmann::json* NodeCatalogue::schema(const std::string& class_type) const {
    auto found = m_classes.find(class_type);
    return found == m_classes.end() ? nullptr : &found->second.schema;
}

// An unknown class gives Plain just as a known plain one does; only schema() tells the two apart.
NodeRole NodeCatalogue::role(const std::string& class_type) const {
    auto found = m_classes.find(class_type);
    return found == m_classes.end() ? NodeRole::Plain : found->second.role;
}

}  // namespace tolvane::standins::comfyui
