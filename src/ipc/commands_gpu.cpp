// The catalogue lines of the gpu commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "gpu_coordination/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

// The nine entries fill positions 243 to 251 without a gap. Removing one from the middle means
// renumbering the later ones: with 247 gone and no other table supplying it, the merge finds 248
// at index 247 and fails with "no command at position 247". An optional inside Fallible gives the
// two refusal commands three outcomes: a record, a successful null, and an error text. Only
// gpu_take_render_refusal also has an optional argument, so null is a valid kind there, while
// provider_id is a required string wherever it appears.
constexpr command::Command LINES[] = {
    unbuilt<Fallible<tolvane::gpu_coordination::BackendCapabilitiesPublic>, std::string>(
        243, "gpu_probe_provider", Mode::Async, "GPU coordination",
        " Probe one configured provider and refresh its cached capabilities. Gated on the "
        "opt-in: a provider without `coordinationEnabled` (or on a hosted kind) comes back as "
        "`coordinationEnabled: false` with nothing else filled in, and NO request is sent to "
        "the endpoint.",
        {"provider_id"}),
    unbuilt<Fallible<std::vector<tolvane::gpu_coordination::RemotePoolInfo>>>(
        244, "gpu_pool_status", Mode::Async, "GPU coordination",
        " On-demand read of the remote pools: the same payload that the `remote_pools` field "
        "of `MemorySnapshot` carries, for surfaces that want it without waiting for the next "
        "5 s monitor tick. It reads published state only and never triggers a poll, so it "
        "cannot block on a dead machine of the local network. It goes through the memory "
        "manager rather than straight to the pool registry, so that the runtime fields `busy` "
        "and `keepWarmSecs` are filled in exactly as in a snapshot.",
        {}),
    unbuilt<Fallible<tolvane::gpu_coordination::ComfyGpuInfo>>(
        245, "comfy_gpu_status", Mode::Async, "GPU coordination",
        " `GET /system_stats` against the configured ComfyUI instance, reduced to the GPU "
        "facts. Sibling of `comfy_test_connection` — same never-throw shape, but it reads the "
        "settings itself (no URL argument) and reports free VRAM.",
        {}),
    unbuilt<Fallible<tolvane::gpu_coordination::FreeResult>, bool>(
        246, "comfy_free_models", Mode::Async, "GPU coordination",
        " Sends `POST /free` with a JSON body whose `unload_models` is true to the configured "
        "ComfyUI instance, to drop its resident models and give the card back to something "
        "else. `confirm_idle` should be true on every user-facing path: /free is global to "
        "the instance, so without the `GET /queue` check a click here could kill a render "
        "that belongs to another client of the same machine. False asserts that the caller "
        "has already established idleness in its own admission decision and skips that "
        "redundant round trip; it does not mean \"don't check\". It never fails: a busy "
        "queue, an unreadable queue and an unreachable instance are all fields of the "
        "returned record. The release is confirmed by polling `/system_stats` for up to 20 s, "
        "because ComfyUI's own answer carries no confirmation.",
        {"confirm_idle"}),
    unbuilt<Fallible<tolvane::gpu_coordination::UnloadResult>, std::string>(
        247, "gpu_unload_chat_model", Mode::Async, "GPU coordination",
        " Sends `POST {root}/api/chat` to the coordinated chat endpoint with a JSON body "
        "whose `model` is the model to drop, `messages` an empty list and `keep_alive` 0, "
        "asking it to drop what it has resident. Preconditions, each a typed refusal in the "
        "result rather than an error: the endpoint is opted into coordination and of a "
        "self-hosted kind, fingerprints as the Ollama dialect, has no chat stream open from "
        "this application and, when it reports the non-standard `in_flight` counter, reports "
        "zero. The unload is a hint: every such backend loads on demand, so the next chat "
        "request wakes the model again. It can block for a while, since a backend serialises "
        "its transitions and this waits behind a swap in progress; the internal budget is 120 "
        "s. This is the manual intent: a `/api/ps` listing that names nothing still falls "
        "back to the configured model, since a button is an explicit intent and the hint is "
        "idempotent; only the automatic eviction treats an empty listing as evidence, because "
        "only it records the result as a keep-warm window.",
        {"provider_id"}),
    unbuilt<Fallible<std::optional<tolvane::gpu_coordination::ChatRefusalInfo>>, std::string>(
        248, "gpu_take_chat_refusal", Mode::Async, "GPU coordination",
        " Collects the typed reason why the last chat send to `provider_id` was refused. It "
        "is called after `send_chat_message` has failed, never before: that command's error "
        "is plain text, so this is how the choices offered after a refusal (wait, use the "
        "cloud model, cancel the render) learn what happened. The record is stored before the "
        "refusal propagates, so by the time the caller has seen the failure it is already "
        "there. Null means that the failure was not a coordination refusal, which is the "
        "common case and not an error. Reading clears the slot.",
        {"provider_id"}),
    unbuilt<Fallible<std::optional<tolvane::gpu_coordination::RenderRefusalInfo>>,
            std::optional<std::string>>(
        249, "gpu_take_render_refusal", Mode::Async, "GPU coordination",
        " Collects the typed reason why the last render of `kind` was refused "
        "(`waiting_on_chat`, `insufficient_vram`, `keep_warm`): the storyboard's "
        "keep-waiting-or-cancel choice and the actionable messages for the other two. `kind` "
        "uses the vocabulary of the `kind` of `ComfyProgress`: null for a still, \"video\" "
        "for a clip. The inbox holds one slot per kind, so the two surfaces neither read nor "
        "overwrite each other's refusals: asking with the wrong kind answers null and takes "
        "nothing, and a clip's refusal cannot displace an uncollected still's. The inbox is "
        "not keyed by generation, because a refused render never resolves and the surface "
        "that dispatched it never learns the backend-assigned id; the routing ids travel "
        "inside the record instead, so that a caller can confirm that the refusal is about "
        "its own tile. Reading clears that kind's slot.",
        {"kind"}),
    unbuilt<Fallible<tolvane::gpu_coordination::GpuWaitOutcome>, std::string>(
        250, "gpu_wait_for_render", Mode::Async, "GPU coordination",
        " Parks until the render on the host of `provider_id` finishes (the user's wait "
        "choice). The park lives on the native side and not in the web interface because the "
        "events that describe it, \"gpu:waiting\" and \"gpu:waiting-resolved\", must come "
        "from where the state is: an interface timer would report waiting on a render that "
        "died minutes ago. The return is the same edge as \"gpu:waiting-resolved\", which "
        "fires immediately before it. A missing pool is no error: an endpoint with nothing "
        "coordinated has nothing to wait for, and the answer is `resolved` true (retry now). "
        "Budget: 30 min, the render hard cap. `gpu_cancel_wait` cancels the park.",
        {"provider_id"}),
    unbuilt<Fallible<Unit>, std::string>(
        251, "gpu_cancel_wait", Mode::Async, "GPU coordination",
        " Stops any chat send parked on `pool_host` (the user clicked cancel). Idempotent and "
        "never fails: cancelling a wait that nobody is doing does nothing, which is exactly "
        "what a double click should get.",
        {"pool_host"}),
};

}  // namespace

// The wait commands handed out here do not share a key: gpu_wait_for_render takes a provider_id,
// gpu_cancel_wait a pool_host. Both are plain strings, so the signatures accept one in place of
// the other, and a caller has to keep the two values apart. The entries without arguments,
// gpu_pool_status and comfy_gpu_status, still pass an empty name list to match their empty list of
// argument types. Command names are checked across all merged tables, so a name used here must not
// appear in another module's table.
std::span<const command::Command> gpu_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
