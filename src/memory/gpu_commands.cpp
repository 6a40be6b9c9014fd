// The GPU coordination commands of the interface. The probe, the ComfyUI
// requests, the unload and the park wait on their hosts or the manager's
// clock, so each runs on a thread of its own; the readings run on the async
// pool.
//
// The stored chat providers come from the ProviderSource the set-up hook
// registers; the wait's events go out through the WaitEvents registered with
// it.

#include "memory/gpu_commands.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/routed.hpp"
#include "gpu_coordination/configured_comfy.hpp"
#include "gpu_coordination/contention.hpp"
#include "gpu_coordination/provider_pool.hpp"
#include "gpu_coordination/provider_probe.hpp"
#include "gpu_coordination/unload.hpp"
#include "infra/paths.hpp"
#include "memory/manager.hpp"

namespace tolvane::memory {
namespace {

using command::managed;
using command::Mode;
using command::routed;
namespace gc = gpu_coordination;

// Hands the probe the capabilities held by the shared coordination state, so what it refreshes is
// there for other users of that state and not just for this caller. The provider is passed on as
// an id and looked up in the provider source by the probe, not here.
TextResult<gc::BackendCapabilitiesPublic> gpu_probe_provider(std::string_view provider_id,
                                                             MemoryManager& manager,
                                                             gc::ProviderSource& providers) {
    // The pointer returned by coordination() lasts until the end of this full expression, which
    // covers the whole probe. If the call is ever split up, keep that pointer in a local beside
    // whatever capabilities() returns.
    return gc::probe_provider(manager.coordination()->capabilities(), providers, provider_id,
                              manager.clock());
}

// Declared fallible for the interface; published state only, so it cannot block.
TextResult<std::vector<gc::RemotePoolInfo>> gpu_pool_status(MemoryManager& manager) {
    // gpu_wait_for_render looks up its host in this same listing, and the coordination adapter's
    // remote_pools forwards to it too, so a pool shown here is one that the wait can find.
    return manager.remote_pools();
}

// Declared fallible for the interface; a failure rides the record instead.
TextResult<gc::ComfyGpuInfo> comfy_gpu_status() {
    // The application's data folder is the only input: the configured instance is found from
    // there, which is why this handler needs neither the manager nor its clock.
    return gc::comfy_gpu_status(paths::app_data_dir());
}

// Declared fallible for the interface; a failure rides the record instead.
TextResult<gc::FreeResult> comfy_free_models(bool confirm_idle, MemoryManager& manager) {
    // The flag from the interface becomes a named enum here: true gives ConfirmIdle::Yes and has
    // the queue checked first, false gives ConfirmIdle::No and leaves idleness to the caller's
    // word. Swapping the two branches would still compile and would skip the check for exactly
    // those callers who asked for it.
    return gc::free_configured_comfy(*manager.coordination(), paths::app_data_dir(),
                                     confirm_idle ? gc::ConfirmIdle::Yes : gc::ConfirmIdle::No,
                                     manager.clock());
}

// Declared fallible for the interface; an unreadable store and an unknown id
// ride the record too.
TextResult<gc::UnloadResult> gpu_unload_chat_model(std::string_view provider_id,
                                                   MemoryManager& manager,
                                                   gc::ProviderSource& providers) {
    // Only the clock is set; the other options keep their defaults. The clock goes in as a pointer
    // to the manager's own, which stays valid because the call ends before this handler returns.
    return gc::unload_chat_model_on_request(*manager.coordination(), providers, provider_id,
                                            {.clock = &manager.clock()});
}

// A take and not a read: the first call after a refusal gets the record, and a second one gets
// null unless another refusal came in between. A caller that needs the record twice must keep it.
TextResult<std::optional<gc::ChatRefusalInfo>> gpu_take_chat_refusal(std::string_view provider_id,
                                                                     MemoryManager& manager) {
    // The time is the manager's monotonic reading, which a change of the wall clock does not move.
    // A time kept with a refusal can be compared with it only if it came from the same clock.
    return manager.coordination()->chat_refusal().take(provider_id,
                                                       manager.clock().monotonic_now());
}

// An absent kind is a key of its own and not a wildcard: null asks for the still's slot alone,
// "video" for the clip's. To empty both, a caller has to ask twice.
TextResult<std::optional<gc::RenderRefusalInfo>> gpu_take_render_refusal(
    std::optional<std::string_view> kind, MemoryManager& manager) {
    // The view is copied into an owned string by hand, because an optional string_view does not
    // convert implicitly to an optional string. An absent kind must stay nullopt; turned into an
    // empty string it would be a different key from the still's.
    return manager.coordination()->render_refusals().take(
        kind ? std::optional<std::string>(*kind) : std::nullopt, manager.clock().monotonic_now());
}

// A provider with no host has nothing coordinated to wait for: retry at once.
TextResult<gc::GpuWaitOutcome> gpu_wait_for_render(std::string_view provider_id,
                                                   MemoryManager& manager,
                                                   gc::ProviderSource& providers,
                                                   gc::WaitEvents& app) {
    // A failed lookup leaves the command here with its error. That is kept apart from a provider
    // that is found but belongs to no pool, which is a success further down.
    const chat::ModelProvider provider = TRY(gc::stored_provider(providers, provider_id));
    // The host is looked up once, before the park, and stays the key for the whole wait: a
    // provider edited meanwhile does not move the wait to another host.
    const std::optional<std::string> host =
        gc::pool_host_for_provider(manager.remote_pools(), provider);
    // The park is not entered on this path, so the event sink is not touched here: the caller
    // learns the outcome from the return value alone.
    if (!host) return gc::GpuWaitOutcome{.resolved = true};
    // The lambda asks the manager again each time it is called. A value read once before the park
    // would stay at its first reading, and the end of the render would never show. It captures the
    // manager and the local host by reference, which holds because the park runs to its end inside
    // this call; it must not be stored for later. The cancel registry passed along is the one
    // gpu_cancel_wait signals, and that is how another command can end this one.
    return gc::park_chat_behind_render(
        *host, [&manager, &host] { return manager.busy_kind(*host).render; },
        manager.coordination()->wait_cancels(), app, manager.clock());
}

// The key is the pool's host, the same string the park was entered with, and not a provider id: a
// wait begun for a provider is cancelled by the host its pool was found under.
TextResult<void> gpu_cancel_wait(std::string_view pool_host, MemoryManager& manager) {
    // Nothing comes back from here to the caller, who gets success whether or not a wait was
    // ended. The wait's own outcome is returned by the gpu_wait_for_render call that was parked.
    manager.coordination()->wait_cancels().cancel_wait(pool_host);
    return {};
}

// Each entry's names follow its handler's parameters in order: gpu_wait_for_render takes
// (provider_id, manager, providers, app) and lists them so. A handler that gains a parameter needs
// its name at the same place. The mode matters for the last pair: the park is Waiting and has its
// own thread, while the cancel is Async, so parked waits do not use up the pool on which their
// cancel must run. The numbers run on from the memory table's 240 to 242, with no number used
// twice across the two.
constexpr command::Command COMMANDS[] = {
    routed<&gpu_probe_provider>(
        243, "gpu_probe_provider", Mode::Waiting,
        " Probe one configured provider and refresh its cached capabilities. Gated on the "
        "opt-in: a provider without `coordinationEnabled` (or on a hosted kind) comes back as "
        "`coordinationEnabled: false` with nothing else filled in, and NO request is sent to "
        "the endpoint.",
        {"provider_id", managed("manager"), managed("providers")}),
    routed<&gpu_pool_status>(
        244, "gpu_pool_status", Mode::Async,
        " On-demand read of the remote pools: the same payload that the `remote_pools` field "
        "of `MemorySnapshot` carries, for surfaces that want it without waiting for the next "
        "5 s monitor tick. It reads published state only and never triggers a poll, so it "
        "cannot block on a dead machine of the local network. It goes through the memory "
        "manager rather than straight to the pool registry, so that the runtime fields `busy` "
        "and `keepWarmSecs` are filled in exactly as in a snapshot.",
        {managed("manager")}),
    routed<&comfy_gpu_status>(
        245, "comfy_gpu_status", Mode::Waiting,
        " `GET /system_stats` against the configured ComfyUI instance, reduced to the GPU "
        "facts. Sibling of `comfy_test_connection` — same never-throw shape, but it reads the "
        "settings itself (no URL argument) and reports free VRAM.",
        {}),
    routed<&comfy_free_models>(
        246, "comfy_free_models", Mode::Waiting,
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
        {"confirm_idle", managed("manager")}),
    routed<&gpu_unload_chat_model>(
        247, "gpu_unload_chat_model", Mode::Waiting,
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
        {"provider_id", managed("manager"), managed("providers")}),
    routed<&gpu_take_chat_refusal>(
        248, "gpu_take_chat_refusal", Mode::Async,
        " Collects the typed reason why the last chat send to `provider_id` was refused. "
        "The failed `send_chat_message` already carries it: its error of the kind "
        "\"refused\" holds this record, from which the choices offered after a refusal "
        "(wait, use the cloud model, cancel the render) learn what happened. This take gives "
        "the same record to a caller that kept only the error's sentence. The record is "
        "stored before the refusal propagates, so by the time the caller has seen the failure "
        "it is already there. Null means that the failure was not a coordination refusal, "
        "which is the common case and not an error. Reading clears the slot.",
        {"provider_id", managed("manager")}),
    routed<&gpu_take_render_refusal>(
        249, "gpu_take_render_refusal", Mode::Async,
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
        {"kind", managed("manager")}),
    routed<&gpu_wait_for_render>(
        250, "gpu_wait_for_render", Mode::Waiting,
        " Parks until the render on the host of `provider_id` finishes (the user's wait "
        "choice). The park lives on the native side and not in the web interface because the "
        "events that describe it, \"gpu:waiting\" and \"gpu:waiting-resolved\", must come "
        "from where the state is: an interface timer would report waiting on a render that "
        "died minutes ago. The return is the same edge as \"gpu:waiting-resolved\", which "
        "fires immediately before it. A missing pool is no error: an endpoint with nothing "
        "coordinated has nothing to wait for, and the answer is `resolved` true (retry now). "
        "Budget: 30 min, the render hard cap. `gpu_cancel_wait` cancels the park.",
        {"provider_id", managed("manager"), managed("providers"), managed("app")}),
    routed<&gpu_cancel_wait>(
        251, "gpu_cancel_wait", Mode::Async,
        " Stops any chat send parked on `pool_host` (the user clicked cancel). Idempotent and "
        "never fails: cancelling a wait that nobody is doing does nothing, which is exactly "
        "what a double click should get.",
        {"pool_host", managed("manager")}),
};

}  // namespace

// Named apart from command_table, which the same namespace already has for the memory commands.
// Both files call their array COMMANDS, which works only because each sits in an unnamed
// namespace.
std::span<const command::Command> gpu_command_table() {
    // The span points into an array with static storage, so it stays valid for the whole run and
    // callers may keep it.
    return COMMANDS;
}

}  // namespace tolvane::memory
