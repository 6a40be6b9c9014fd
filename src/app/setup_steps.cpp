/*
 * Defines the ordered list that builds the application's services, joins them and starts their
 * background work. Steps pass data on in two ways: through fields of the context, such as the
 * event sender and the memory manager, and through managed state, where a later step looks up what
 * an earlier one stored. Many steps read such values without a null check, so the list order is a
 * precondition and not a matter of taste. Event plumbing comes first, then engine states, then
 * shutdown and memory registration, and the monitor, pollers and start-up checks that use them
 * follow.
 */
#include "app/setup_steps.hpp"

#include <array>
#include <chrono>

#include "app/app_bridge_host.hpp"
#include "app/interrupted_work.hpp"
#include "app/mounted_events.hpp"
#include "app/remote_pollers.hpp"
#include "app/shutdown.hpp"
#include "audio/paragraph_audio_cleanup.hpp"
#include "audio/playback_state.hpp"
#include "audio_narration/narration_wiring.hpp"
#include "auth/account_places.hpp"
#include "auth/account_setup.hpp"
#include "auth/auth_events.hpp"
#include "autocomplete/autocomplete_state.hpp"
#include "autocomplete/init_autocomplete.hpp"
#include "chat/chat_events.hpp"
#include "chat/chat_setup.hpp"
#include "comfy_render/progress_events.hpp"
#include "embedding/embedding_setup.hpp"
#include "embedding/embedding_state.hpp"
#include "export_video/progress_events.hpp"
#include "gpu_coordination/coordinated_render_admission.hpp"
#include "gpu_coordination/provider_lookup.hpp"
#include "gpu_coordination/wait_events.hpp"
#include "imagegen/generation_setup.hpp"
#include "imagegen_figcount/download_progress.hpp"
#include "imagegen_figcount/gate_notice.hpp"
#include "infra/log.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "infra/sqlite_vec.hpp"
#include "knowledge/progress_events.hpp"
#include "local_llm/llm_context.hpp"
#include "local_llm/llm_setup.hpp"
#include "local_llm/llm_state.hpp"
#include "local_tts/tts_setup.hpp"
#include "local_tts/tts_state.hpp"
#include "local_tts_codec/codec_setup.hpp"
#include "local_tts_codec/codec_state.hpp"
#include "local_tts_speech/message_events.hpp"
#include "mcp_socket/bridge_setup.hpp"
#include "memory/coordination_pools.hpp"
#include "memory/manager.hpp"
#include "memory/monitor.hpp"
#include "model_download/progress_events.hpp"
#include "model_providers/provider_lookup.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/document_watch.hpp"
#include "research/web_search_config.hpp"
#include "telemetry/telemetry_consent.hpp"

namespace tolvane::app {
namespace {

constexpr std::string_view TARGET = "studio_lib";

using enum StepRuns;

void register_sqlite_vec() {
    // A failed registration costs vector search only: it is logged as a warning and the later
    // steps still run.
    if (auto registered = infra::register_sqlite_vec(); !registered) {
        log::warn(TARGET, "vector search unavailable: {}", registered.error().display());
    }
}

// Fills c.events and c.send, which the emitters and several state steps below take from the
// context. A step that uses either has to stand after this one, or it would pass on an empty
// value.
void mount_typed_events(SetupContext& c) {
    c.events = std::make_shared<MountedEvents>(
        MountedEvents{.registry = c.registry.events.mount(), .sink = c.host.events()});
    // The mounted events are shared between the managed state and the context, so the commands and
    // the later steps work with the same object.
    c.state.manage(c.events);
    c.send = event_sender(c.events);
}

// After AuthState and DirtyTimestamps, which it reads. Its narration is
// handed in once the speech engines' states exist.
void start_tool_bridge(SetupContext& c) {
    // The flag is false until the switch step reads the environment, so that step has to come
    // first. When the bridge is off, bridge_host stays null, which manage_narration tests for
    // later.
    if (!c.outcome.mcp_enabled) return;
    // The timestamps are taken from the exit targets, which the dirty timestamps step fills;
    // before that step this would hand over a null pointer.
    c.bridge_host = std::make_shared<AppBridgeHost>(c.events, c.outcome.exit_targets.dirty);
    // The bridge is kept in the exit targets so that exit handling can reach it. The consent value
    // passed along was read by an earlier step.
    c.outcome.exit_targets.bridge =
        mcp_socket::start_application_bridge(c.bridge_host, c.outcome.crash_reporting, c.state);
}

// Dereferences the shutdown state without a check, so it may be called only after the "app:
// shutdown state" step. The same holds for shutting_down.
std::vector<EngineRelease>& engines(SetupContext& c) {
    return c.outcome.exit_targets.shutdown->engines;
}

// Gives out the shared flag itself and not its present value, so an engine release that receives
// it can see a shutdown that begins later.
const std::shared_ptr<std::atomic<bool>>& shutting_down(SetupContext& c) {
    return c.outcome.exit_targets.shutdown->shutting_down;
}

// A park's "gpu:waiting" pair goes out as typed events.
void manage_wait_events(SetupContext& c) {
    // Stored under the interface type, because manage_render_admission looks it up as WaitEvents
    // and not as the typed implementation.
    c.state.manage<gpu_coordination::WaitEvents>(
        std::make_shared<gpu_coordination::TypedWaitEvents>(
            typed_emitter<gpu_coordination::GpuWaiting>(c.events, "the wait event"),
            typed_emitter<gpu_coordination::GpuWaitingResolved>(c.events, "the wait event")));
}

// The render run's admission seam, filled once the manager exists.
void manage_render_admission(SetupContext& c) {
    // Needs two earlier steps: the one that creates c.memory, for the pools, and the one that
    // manages the wait events. As with those, the object is stored under its interface type.
    c.state.manage<imagegen::comfy::RenderAdmission>(
        std::make_shared<gpu_coordination::CoordinatedRenderAdmission>(
            gpu_coordination::RenderAdmissionContext{
                .app_dir = paths::app_data_dir(),
                .pools = memory::coordination_pools(c.memory),
                .events = c.state.shared<gpu_coordination::WaitEvents>()}));
}

void manage_narration(SetupContext& c) {
    // Runs whether or not the tool bridge is on; only the hand-over below depends on it. It stands
    // after the steps that manage the speech engines' states, and its step is marked WithRuntime,
    // so c.runtime is not null here.
    auto narration = audio::manage_application_narration(c.state, *c.runtime);
    if (c.bridge_host) c.bridge_host->set_narration(std::move(narration));
}

// Set-up order is shutdown order: the engines are released in the order
// their steps give them to the shutdown state.
constexpr std::array SETUP_STEPS{
    // The project store's steps, before anything (the tool bridge included) can run a command.
    SetupStep{"audio: paragraph audio clean-up", Always,
              [](SetupContext&) { audio::register_paragraph_audio_cleanup(); }},
    SetupStep{
        "local_llm: context files on settings save", Always,
        [](SetupContext&) { local_llm::llm_context::register_context_files_on_settings_save(); }},
    // Read before the tool bridge starts, whose crash-report client follows the user's decision.
    SetupStep{
        "telemetry: crash-report consent", Always,
        [](SetupContext& c) { c.outcome.crash_reporting = telemetry::crash_reporting_enabled(); }},
    SetupStep{"infra: sqlite-vec", Always, [](SetupContext&) { register_sqlite_vec(); }},
    SetupStep{"app: typed events", Always, mount_typed_events},
    // The modules below the typed events reach them through their hooks.
    SetupStep{"auth: events", Always,
              [](SetupContext& c) {
                  // The emitter is built from c.events as it is now, which is why this step and
                  // the similar ones below follow the typed events step.
                  auth::set_auth_event_emitter(
                      typed_emitter<auth::AuthEvent>(c.events, "the auth event"));
              }},
    SetupStep{"comfy_render: progress events", Always,
              [](SetupContext& c) {
                  imagegen::comfy::set_progress_emitter(
                      typed_emitter<imagegen::comfy::ComfyProgress>(c.events,
                                                                    "the comfy-progress event"));
              }},
    SetupStep{"export_video: progress events", Always,
              [](SetupContext& c) {
                  export_::video::set_progress_emitter(typed_emitter<export_::VideoExportProgress>(
                      c.events, "the video-export-progress event"));
              }},
    SetupStep{"imagegen_figcount: download progress events", Always,
              [](SetupContext& c) {
                  imagegen::figcount::set_download_progress_emitter(
                      typed_emitter<imagegen::figcount::FigcountDownloadProgress>(
                          c.events, "the figcount-download-progress event"));
              }},
    SetupStep{"imagegen_figcount: gate notice events", Always,
              [](SetupContext& c) {
                  imagegen::figcount::set_gate_notice_emitter(
                      typed_emitter<imagegen::figcount::FigcountGateNotice>(
                          c.events, "the figcount-gate-notice event"));
              }},
    SetupStep{"project: document file events", Always,
              [](SetupContext& c) {
                  project::set_document_change_emitter(typed_emitter<project::DocumentFileChanged>(
                      c.events, "the document-file-changed event"));
              }},
    SetupStep{"model_download: progress events", Always,
              [](SetupContext& c) {
                  // named_emitter is given the event's name from the module's own constant, where
                  // typed_emitter takes a descriptive label. The knowledge step below works the
                  // same way.
                  model_download::set_progress_event_emitter(
                      named_emitter<model_download::ModelDownloadProgress>(
                          c.events, model_download::MODEL_DOWNLOAD_PROGRESS_EVENT));
              }},
    SetupStep{"chat: events", Always, [](SetupContext& c) { chat::set_chat_event_sender(c.send); }},
    SetupStep{"knowledge: indexing progress events", Always,
              [](SetupContext& c) {
                  knowledge::set_indexing_progress_emitter(
                      named_emitter<knowledge::IndexingProgress>(
                          c.events, knowledge::INDEXING_PROGRESS_EVENT));
              }},
    SetupStep{"local_tts_speech: message events", Always,
              [](SetupContext& c) { local_tts::speech::set_message_event_sender(c.send); }},
    SetupStep{
        "app: first-launch fullscreen", Always,
        [](SetupContext& c) { c.outcome.fullscreen = apply_first_launch_fullscreen(c.host); }},
    SetupStep{
        "mcp_socket: switch", Always,
        [](SetupContext& c) { c.outcome.mcp_enabled = mcp_socket::mcp_enabled_in_environment(); }},
    // Every local model is created under this backend and keeps it alive.
    SetupStep{"local_llm: llama backend", Always,
              [](SetupContext& c) { local_llm::manage_llama_backend(c.state); }},
    SetupStep{"auth: account and token refresh", Always,
              [](SetupContext& c) { auth::manage_account(c.state, auth::application_places()); }},
    // Before any command can start a render, a narration or an export: every
    // row still generating or rendering now, and every unheld export folder,
    // belongs to a process that has ended.
    SetupStep{"app: interrupted work sweep", Always,
              [](SetupContext&) {
                  // Stands ahead of the generation services and the tool bridge. Placed after
                  // them, it could take work that has just begun for work left behind by an ended
                  // process.
                  sweep_interrupted_work(std::chrono::system_clock::now(), paths::app_data_dir());
              }},
    SetupStep{"project: dirty timestamps", Always,
              [](SetupContext& c) {
                  // One object with two holders: exit handling reaches it through the exit
                  // targets, and commands through managed state. Making a second object for either
                  // side would hide the commands' marks from the exit handling.
                  c.outcome.exit_targets.dirty = std::make_shared<project::DirtyTimestamps>();
                  c.state.manage(c.outcome.exit_targets.dirty);
              }},
    // Before the bridge, whose image renders run through them.
    SetupStep{"imagegen: generation services", WithRuntime,
              [](SetupContext& c) { imagegen::manage_generation_services(c.state, *c.runtime); }},
    SetupStep{"mcp_socket: tool bridge", Always, start_tool_bridge},
    // One child process for system speech and native playback, empty at start-up.
    SetupStep{
        "audio: playback", Always,
        [](SetupContext& c) { c.state.manage(std::make_shared<audio::AudioPlaybackState>()); }},
    SetupStep{"embedding: state", Always,
              [](SetupContext& c) { embedding::manage_embedding_state(c.state, c.send); }},
    SetupStep{"embedding: loader", WithRuntime,
              [](SetupContext& c) { embedding::manage_embedding_loader(c.state, *c.runtime); }},
    SetupStep{"local_llm: state", Always,
              [](SetupContext& c) { local_llm::manage_llm_state(c.state, c.send); }},
    SetupStep{"app: shutdown state", Always,
              [](SetupContext& c) {
                  // Has to exist before the first release is added below, since engines and
                  // shutting_down read through this pointer.
                  c.outcome.exit_targets.shutdown = std::make_shared<ShutdownState>();
                  c.state.manage(c.outcome.exit_targets.shutdown);
              }},
    SetupStep{"embedding: shutdown release", Always,
              [](SetupContext& c) {
                  // Appending is what sets the release order: embedding, then local_llm, local_tts
                  // and local_tts_codec. Moving one of these steps changes the order at shutdown.
                  engines(c).push_back(embedding::embedding_shutdown_release(
                      c.state.shared<embedding::EmbeddingState>(), shutting_down(c)));
              }},
    SetupStep{"local_llm: shutdown release", Always,
              [](SetupContext& c) {
                  // Like the embedding release, this one gets shared ownership of its state and
                  // the shutdown flag; the two speech releases below are given only a reference to
                  // their state.
                  engines(c).push_back(local_llm::llm_shutdown_release(
                      c.state.shared<local_llm::LlmState>(), shutting_down(c)));
              }},
    SetupStep{"local_tts: state", Always,
              [](SetupContext& c) { local_tts::manage_tts_state(c.state, c.send); }},
    SetupStep{"local_tts: zarozav host", WithRuntime,
              [](SetupContext& c) { local_tts::manage_zarozav_host(c.state, *c.runtime); }},
    SetupStep{"local_tts: shutdown release", Always,
              [](SetupContext& c) {
                  // Here get returns a pointer that is used without a check, so the step that
                  // manages the speech state must come earlier in the list. It is marked Always,
                  // so the state is there without a runtime too.
                  engines(c).push_back(
                      local_tts::tts_shutdown_release(*c.state.get<local_tts::TtsState>()));
              }},
    SetupStep{"local_tts_codec: state", Always,
              [](SetupContext& c) { local_tts_codec::manage_codec_state(c.state, c.send); }},
    SetupStep{"local_tts_codec: shutdown release", Always,
              [](SetupContext& c) {
                  engines(c).push_back(local_tts_codec::codec_shutdown_release(
                      *c.state.get<local_tts_codec::CodecTtsState>()));
              }},
    SetupStep{"autocomplete: state", Always,
              [](SetupContext& c) {
                  // Only creates the state; the word list is loaded into it by the last step.
                  c.state.manage(std::make_shared<autocomplete::AutocompleteState>());
              }},
    // The engines' unload actions, in the order llm, embedding, tts_codec.
    SetupStep{"memory: manager", Always,
              [](SetupContext& c) { c.memory = memory::MemoryManager::create(); }},
    SetupStep{"local_llm: memory unload", Always,
              [](SetupContext& c) {
                  // Registration puts the language model before the embedding engine, the reverse
                  // of their places in the shutdown list. The two orders are separate, so changing
                  // one does not call for changing the other.
                  local_llm::register_llm_unload(*c.memory, c.state.shared<local_llm::LlmState>());
              }},
    SetupStep{"embedding: memory unload", Always,
              [](SetupContext& c) {
                  embedding::register_embedding_unload(*c.memory,
                                                       c.state.shared<embedding::EmbeddingState>());
              }},
    SetupStep{"local_tts_codec: memory unload", Always,
              [](SetupContext& c) {
                  // The codec's state is passed by reference, while the two engines above hand
                  // over shared pointers.
                  local_tts_codec::register_codec_unload(
                      *c.memory, *c.state.get<local_tts_codec::CodecTtsState>());
              }},
    SetupStep{"memory: events and managed state", Always,
              [](SetupContext& c) {
                  // The sender is set and the unload actions are registered before the manager
                  // enters managed state, so whoever looks it up there finds it complete in these
                  // respects.
                  c.memory->set_app_handle(c.send);
                  c.state.manage(c.memory);
              }},
    // The GPU commands and the pollers read the stored chat providers through this source.
    SetupStep{"gpu_coordination: chat providers", Always,
              [](SetupContext& c) {
                  // Managed before the pollers step, which dereferences the stored source without
                  // a check.
                  c.state.manage(std::make_shared<gpu_coordination::ProviderSource>(
                      model_providers::provider_source()));
              }},
    SetupStep{"gpu_coordination: wait events", Always, manage_wait_events},
    // Kept as managed state: the monitor runs for as long as the application does.
    SetupStep{
        "memory: monitor", Always,
        [](SetupContext& c) { c.state.manage(memory::start_memory_monitor(c.send, c.memory)); }},
    SetupStep{"gpu_coordination: remote pollers", Always,
              [](SetupContext& c) {
                  // The source is copied into the call, because start_remote_pollers takes it by
                  // value; the managed one stays in place for the GPU commands. Storing the
                  // returned handle matters as well, since the supervisor runs only as long as
                  // that handle lives.
                  c.state.manage(start_remote_pollers(
                      c.memory, *c.state.get<gpu_coordination::ProviderSource>()));
              }},
    SetupStep{"gpu_coordination: render admission", Always, manage_render_admission},
    SetupStep{"research: web search", Always,
              [](SetupContext& c) {
                  c.state.manage(std::make_shared<research::WebSearchConfig>(
                      research::web_search_config_from_environment()));
              }},
    SetupStep{"chat: services", WithRuntime,
              [](SetupContext& c) { chat::manage_chat_services(c.state, *c.runtime); }},
    SetupStep{"embedding: start-up check", WithRuntime,
              [](SetupContext& c) {
                  // The check shares ownership of the state, and c.runtime is not null because the
                  // hook skips WithRuntime steps when there is no runtime.
                  embedding::start_embedding_status_check(
                      *c.runtime, c.state.shared<embedding::EmbeddingState>());
              }},
    SetupStep{"local_llm: start-up check", WithRuntime,
              [](SetupContext& c) {
                  local_llm::start_llm_status_check(*c.runtime,
                                                    c.state.shared<local_llm::LlmState>());
              }},
    SetupStep{"local_tts: zarozav start-up", WithRuntime,
              [](SetupContext& c) { local_tts::start_zarozav(c.state, *c.runtime); }},
    SetupStep{"local_tts_codec: services and start-up check", WithRuntime,
              [](SetupContext& c) { local_tts_codec::start_codec(c.state, *c.runtime, c.memory); }},
    SetupStep{"audio_narration: narration state", WithRuntime, manage_narration},
    // Built inside the hook, before the loop runs: the first lookup finds the list loaded.
    SetupStep{"autocomplete: word list", Always,
              [](SetupContext& c) {
                  // Fills the state managed earlier in the list and needs no runtime, so it also
                  // runs where the hook is used on its own.
                  autocomplete::init_application_autocomplete(
                      *c.state.get<autocomplete::AutocompleteState>());
              }},
};

}  // namespace

// The steps hold no state of their own: their lambdas capture nothing and work through the context
// they are given. The same list can therefore be run again with a fresh context, though hooks set
// in the modules are shared by the whole process.
std::span<const SetupStep> setup_steps() {
    return SETUP_STEPS;
}

}  // namespace tolvane::app
