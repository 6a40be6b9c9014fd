#pragma once
// Choosing the library workflow a render runs: the pin from Settings when
// there is one, otherwise AUTO, which ranks what the library offers against
// what the render can supply (reference images, keyframes). Selection keeps
// no state: each call lists the library afresh and reads the chosen
// workflow from disk, so a pin, an import or an edit counts from the next
// render on.
//
// Every chooser answers nothing, without looking at the library, when
// ComfyUI is switched off or has no address: the caller then renders
// elsewhere. Every refusal is one sentence for the user, given before
// anything is uploaded or queued; read_workflow's sentences pass through
// unchanged.
//
// Threads: any; blocking file I/O (the listing's manifests, one or a few
// graphs).

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "comfy_client/records.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

struct SelectedWorkflow {
    // As read_workflow returned it: hash, bindings and profile of the file on disk.
    ComfyWorkflowInfo workflow;
    // The settings' baseUrl as stored.
    std::string base_url;
    // The stored API text, exactly as stored.
    std::string api_json;
    // A pin chose it, not AUTO.
    bool pinned = false;
};

// Which compiled render asks; it only chooses the refusal sentence of a pin.
enum class CompiledTarget { Shot, ReferenceSheet };

enum class References { NotWanted, Wanted };

// A still rendered from a free-text prompt with references of these roles.
// AUTO takes the best-ranked still workflow whose every reference slot the
// roles fill; a pin is taken even when they cannot fill it (the injection
// refuses later), unless it renders video.
TextResult<std::optional<SelectedWorkflow>> select_workflow(const std::filesystem::path& app_dir,
                                                            const ComfySettings& settings,
                                                            std::span<const std::string> roles);

// A compiled shot or reference sheet, whose reference chain the application
// splices on itself: a slot-less FLUX.2 workflow with a sink to splice at.
// AUTO skips workflows it cannot read (WARN) or splice into. The roles only
// go to the log.
TextResult<std::optional<SelectedWorkflow>> select_compiled_workflow(
    const std::filesystem::path& app_dir, const ComfySettings& settings,
    std::span<const std::string> roles, CompiledTarget target);

// A shot clip: a MiniMax H3 video workflow. The pin is the per-render one,
// else defaultVideoWorkflowId (each trimmed; blank counts as none). `frames`
// are the keyframes the render supplies ("first" before "last"),
// `fillable_refs` the reference slots its references fill.
TextResult<std::optional<SelectedWorkflow>> select_video_workflow(
    const std::filesystem::path& app_dir, const ComfySettings& settings,
    std::optional<std::string_view> pin, std::span<const std::string> frames,
    std::span<const std::string> fillable_refs, References references);

// Whether this workflow could carry a compiled shot: readable, slot-less,
// FLUX.2, and spliceable. Every failure is false.
bool workflow_spliceable(const std::filesystem::path& app_dir, std::string_view workflow_id);

}  // namespace tolvane::imagegen::comfy
