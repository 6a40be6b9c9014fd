#pragma once
// The ComfyUI records that cross the interface, all with camelCase keys: the
// persisted settings (also the content of comfy_settings.json), the connection
// probe, what a workflow declares and what its models are recognised as, the
// library entry, the installed-models listing, the create-workflow request,
// the push of a workflow with its per-workflow state, and the live progress of
// a render. Every key is written, null included.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include <nlohmann/json.hpp>

#include "infra/error_kind_json.hpp"
#include "infra/json/options.hpp"

namespace tolvane::imagegen::comfy {

// A user's per-workflow step override; a null tier falls through to the
// workflow's model profile.
struct ComfyWorkflowOverride {
    std::optional<std::int64_t> draft_steps;
    std::optional<std::int64_t> final_steps;
};
BOOST_DESCRIBE_STRUCT(ComfyWorkflowOverride, (), (draft_steps, final_steps))

constexpr auto json_record(std::type_identity<ComfyWorkflowOverride>) {
    return json::record({.casing = json::Casing::Camel});
}

// The user's configuration of the single ComfyUI instance. Plain JSON: it
// holds no secret. Unknown keys of an older file are ignored.
struct ComfySettings {
    // Master switch; false: the shot pipeline always takes the cloud path.
    bool enabled = false;
    // Normalised base address; empty means not configured.
    std::string base_url;
    // Null selects the image workflow automatically per generation.
    std::optional<std::string> default_workflow_id;
    // Null selects the video workflow automatically per render.
    std::optional<std::string> default_video_workflow_id;
    // Keyed by workflow id, written in sorted key order so the file is byte-stable.
    std::map<std::string, ComfyWorkflowOverride> workflow_overrides;
    bool figcount_enabled = false;
    // True exactly when comfy_settings.json exists; authored natively.
    bool configured = false;
    // GPU-coordination opt-in for this instance.
    bool coordinate_gpu = false;
    // Free VRAM in whole MB wanted before a render; null: the built-in default.
    std::optional<std::uint64_t> min_free_before_render_mb;
};
BOOST_DESCRIBE_STRUCT(ComfySettings, (),
                      (enabled, base_url, default_workflow_id, default_video_workflow_id,
                       workflow_overrides, figcount_enabled, configured, coordinate_gpu,
                       min_free_before_render_mb))

constexpr auto json_record(std::type_identity<ComfySettings>) {
    using json::Flag;
    return json::record(
        {.casing = json::Casing::Camel}, json::field("workflow_overrides", Flag::Optional),
        json::field("figcount_enabled", Flag::Optional), json::field("configured", Flag::Optional),
        json::field("coordinate_gpu", Flag::Optional));
}

// One entry of `/system_stats` `devices[]`; sizes in whole MB. A torch figure
// missing from the answer is null, never 0.
struct ComfyDeviceInfo {
    std::optional<std::string> name;
    std::optional<std::uint64_t> vram_total_mb;
    std::optional<std::uint64_t> vram_free_mb;
    std::optional<std::uint64_t> torch_vram_total_mb;
    std::optional<std::uint64_t> torch_vram_free_mb;
};
BOOST_DESCRIBE_STRUCT(ComfyDeviceInfo, (),
                      (name, vram_total_mb, vram_free_mb, torch_vram_total_mb, torch_vram_free_mb))

constexpr auto json_record(std::type_identity<ComfyDeviceInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

// A `GET /system_stats` probe reduced to the settings screen's badge. Never an
// error: a failed probe is `ok` false with `error` set, and, when the failure
// has them, its kind and record as a failed command would carry them (an
// instance nothing answers at: "unavailable" with {"what":"comfyui","address":…}).
// The device fields describe the first device.
struct ComfyConnectionInfo {
    bool ok = false;
    std::optional<std::string> version;
    std::optional<std::string> device_name;
    std::optional<std::uint64_t> vram_total_mb;
    std::optional<std::uint64_t> vram_free_mb;
    std::optional<std::uint64_t> torch_vram_total_mb;
    std::optional<std::uint64_t> torch_vram_free_mb;
    std::vector<ComfyDeviceInfo> devices;
    std::optional<std::string> error;
    std::optional<ErrorKind> error_kind;
    std::optional<nlohmann::json> error_record;
};
BOOST_DESCRIBE_STRUCT(ComfyConnectionInfo, (),
                      (ok, version, device_name, vram_total_mb, vram_free_mb, torch_vram_total_mb,
                       torch_vram_free_mb, devices, error, error_kind, error_record))

constexpr auto json_record(std::type_identity<ComfyConnectionInfo>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("devices", json::Flag::Optional));
}

// What a workflow declares it can be driven with, from its node-title tags.
struct ComfyBindings {
    bool has_positive = false;
    bool has_negative = false;
    // Zero: seed, steps, guidance and dimensions are never injected.
    std::uint32_t params_nodes = 0;
    // Canonical order: "subject", "location", "item:1" ... "item:9".
    std::vector<std::string> ref_slots;
    // Video keyframe slots in time order: "first", "last".
    std::vector<std::string> frame_slots;
    bool has_output_tag = false;
    bool has_turbo = false;
    // "image" or "video"; a code, not display text.
    std::string output_kind = "image";
};
BOOST_DESCRIBE_STRUCT(ComfyBindings, (),
                      (has_positive, has_negative, params_nodes, ref_slots, frame_slots,
                       has_output_tag, has_turbo, output_kind))

constexpr auto json_record(std::type_identity<ComfyBindings>) {
    using json::Flag;
    return json::record({.casing = json::Casing::Camel}, json::field("frame_slots", Flag::Optional),
                        json::field("has_turbo", Flag::Optional),
                        json::field("output_kind", Flag::Default));
}

// What the application recognises about the models a workflow loads, from
// its loader nodes' file names. Null steps leave the workflow's own alone.
struct ComfyModelProfile {
    // "flux2", "sdxl", "minimax_h3" or "unknown"; a code, not display text.
    std::string family = "unknown";
    std::optional<std::int64_t> draft_steps;
    std::optional<std::int64_t> final_steps;
    // The exact verified model stack; false never means broken.
    bool verified = false;
    // Sorted, without duplicates.
    std::vector<std::string> models;
    bool native_audio = false;
};
BOOST_DESCRIBE_STRUCT(ComfyModelProfile, (),
                      (family, draft_steps, final_steps, verified, models, native_audio))

constexpr auto json_record(std::type_identity<ComfyModelProfile>) {
    using json::Flag;
    return json::record({.casing = json::Casing::Camel}, json::field("models", Flag::Optional),
                        json::field("native_audio", Flag::Optional));
}

// A workflow of the library, from its stored manifest or a built-in template.
struct ComfyWorkflowInfo {
    // A UUID (the folder name) or `builtin:*`.
    std::string id;
    std::string name;
    // Of the stored workflow.api.json bytes.
    std::string sha256;
    // Built-ins carry "1970-01-01T00:00:00Z".
    std::string created_at;
    std::vector<std::string> warnings;
    ComfyBindings bindings;
    bool builtin = false;
    // Missing from an old manifest: the default profile, family "unknown".
    ComfyModelProfile profile;
};
BOOST_DESCRIBE_STRUCT(ComfyWorkflowInfo, (),
                      (id, name, sha256, created_at, warnings, bindings, builtin, profile))

constexpr auto json_record(std::type_identity<ComfyWorkflowInfo>) {
    using json::Flag;
    return json::record({.casing = json::Casing::Camel}, json::field("builtin", Flag::Optional),
                        json::field("profile", Flag::Default));
}

// What the configured instance has installed, folder by folder. Never an
// error: an unreachable instance is `ok` false with a reason.
struct ComfyInstalledModels {
    bool ok = false;
    std::optional<std::string> error;
    std::vector<std::string> checkpoints;
    std::vector<std::string> diffusion_models;
    std::vector<std::string> text_encoders;
    // The folder on the wire is `vae`.
    std::vector<std::string> vaes;
    std::vector<std::string> loras;
    // A positive signal only: unreachable reads false.
    bool video_capable = false;
};
BOOST_DESCRIBE_STRUCT(ComfyInstalledModels, (),
                      (ok, error, checkpoints, diffusion_models, text_encoders, vaes, loras,
                       video_capable))

constexpr auto json_record(std::type_identity<ComfyInstalledModels>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("video_capable", json::Flag::Optional));
}

// One request of the create-workflow wizard; the file names come from
// ComfyInstalledModels. FLUX.2 needs the UNET, CLIP and VAE names, SDXL the
// checkpoint name.
struct ComfyCreateWorkflowInput {
    std::string name;
    // "flux2" or "sdxl": selects the skeleton and nothing more.
    std::string family;
    std::optional<std::string> unet_name;
    std::optional<std::string> clip_name;
    std::optional<std::string> vae_name;
    // Null builds the graph without a LoRA node.
    std::optional<std::string> turbo_lora_name;
    std::optional<std::string> ckpt_name;
    std::vector<std::string> ref_slots;
};
BOOST_DESCRIBE_STRUCT(ComfyCreateWorkflowInput, (),
                      (name, family, unet_name, clip_name, vae_name, turbo_lora_name, ckpt_name,
                       ref_slots))

constexpr auto json_record(std::type_identity<ComfyCreateWorkflowInput>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("ref_slots", json::Flag::Optional));
}

// What one push did. Exchanged only, never stored.
enum class ComfyPushOutcome {
    // Written to the instance, new or over a stale copy.
    Loaded,
    // The instance already had these exact bytes.
    AlreadyLoaded,
};
BOOST_DESCRIBE_ENUM(ComfyPushOutcome, Loaded, AlreadyLoaded)

constexpr auto json_enum(std::type_identity<ComfyPushOutcome>) {
    return json::enumeration(json::Rename::Camel);
}

struct ComfyPushResult {
    ComfyPushOutcome outcome = ComfyPushOutcome::Loaded;
    // Relative to the instance's saved-workflow store, e.g. `tolvane/my-rig-3f9a2c11.json`.
    std::string file;
};
BOOST_DESCRIBE_STRUCT(ComfyPushResult, (), (outcome, file))

constexpr auto json_record(std::type_identity<ComfyPushResult>) {
    return json::record({.casing = json::Casing::Camel});
}

// Whether the instance's saved-workflow store holds a library workflow, and
// whether it still holds what the library has.
enum class ComfyRemoteWorkflowState {
    // Present and byte-identical.
    Current,
    // Present, but the bytes differ.
    Stale,
    // Not on the instance.
    Absent,
};
BOOST_DESCRIBE_ENUM(ComfyRemoteWorkflowState, Current, Stale, Absent)

constexpr auto json_enum(std::type_identity<ComfyRemoteWorkflowState>) {
    return json::enumeration(json::Rename::Lower);
}

struct ComfyPushStatusEntry {
    std::string workflow_id;
    ComfyRemoteWorkflowState state = ComfyRemoteWorkflowState::Current;
};
BOOST_DESCRIBE_STRUCT(ComfyPushStatusEntry, (), (workflow_id, state))

constexpr auto json_record(std::type_identity<ComfyPushStatusEntry>) {
    return json::record({.casing = json::Casing::Camel});
}

// The bulk read behind "Load to ComfyUI". Never an error: an instance that
// cannot be asked is `ok` false with a reason and no entries.
struct ComfyPushStatus {
    bool ok = false;
    std::optional<std::string> error;
    // One per library workflow, in listing order.
    std::vector<ComfyPushStatusEntry> entries;
};
BOOST_DESCRIBE_STRUCT(ComfyPushStatus, (), (ok, error, entries))

constexpr auto json_record(std::type_identity<ComfyPushStatus>) {
    return json::record({.casing = json::Casing::Camel});
}

// Live progress of one ComfyUI render, the payload of "comfy-progress".
// Exactly one of `shotId` and `assetVersionId` is set.
struct ComfyProgress {
    // The placeholder row being filled.
    std::string generation_id;
    std::optional<std::string> shot_id;
    std::optional<std::string> asset_version_id;
    // "uploading_refs", "queued", "running", "downloading", "done" or "error".
    std::string stage;
    std::optional<std::uint32_t> step;
    std::optional<std::uint32_t> total_steps;
    std::optional<std::uint32_t> queue_position;
    // The error text when `stage` is "error".
    std::optional<std::string> message;
    // "video" on a video render, null on every image render.
    std::optional<std::string> kind;
};
BOOST_DESCRIBE_STRUCT(ComfyProgress, (),
                      (generation_id, shot_id, asset_version_id, stage, step, total_steps,
                       queue_position, message, kind))

constexpr auto json_record(std::type_identity<ComfyProgress>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::imagegen::comfy
