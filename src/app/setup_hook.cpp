#include "app/setup_hook.hpp"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/app_bridge_host.hpp"
#include "app/interrupted_work.hpp"
#include "app/mounted_events.hpp"
#include "app/remote_pollers.hpp"
#include "audio/narration/narration_wiring.hpp"
#include "audio/paragraph_audio_cleanup.hpp"
#include "audio/playback_state.hpp"
#include "auth/auth_events.hpp"
#include "auth/auth_state.hpp"
#include "auth/refresh_loop.hpp"
#include "auth/token_store.hpp"
#include "autocomplete/init_autocomplete.hpp"
#include "chat/chat_events.hpp"
#include "chat/send_pipeline.hpp"
#include "comfy_render/progress_events.hpp"
#include "embedding/embedding_state.hpp"
#include "embedding/load_on_demand.hpp"
#include "embedding/model_files.hpp"
#include "embedding/model_loader.hpp"
#include "embedding/startup_status.hpp"
#include "export/video/progress_events.hpp"
#include "gpu_coordination/coordinated_render_admission.hpp"
#include "gpu_coordination/provider_lookup.hpp"
#include "gpu_coordination/wait_events.hpp"
#include "imagegen/bridge_starters.hpp"
#include "imagegen/figcount/download_progress.hpp"
#include "imagegen/figcount/gate_notice.hpp"
#include "imagegen/generation_services.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "infra/sqlite_vec.hpp"
#include "infra/utf8.hpp"
#include "infra/waitable_clock.hpp"
#include "knowledge/progress_events.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llm_context.hpp"
#include "local_llm/llm_state.hpp"
#include "local_llm/model_files.hpp"
#include "local_llm/startup_status.hpp"
#include "local_tts/engine_loading.hpp"
#include "local_tts/progress_line.hpp"
#include "local_tts/resources_dir.hpp"
#include "local_tts/speech/message_events.hpp"
#include "local_tts/startup.hpp"
#include "local_tts/tts_state.hpp"
#include "local_tts_codec/audio_places.hpp"
#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"
#include "local_tts_codec/engine_wiring.hpp"
#include "local_tts_codec/startup.hpp"
#include "mcp_socket/bridge_lifecycle.hpp"
#include "mcp_socket/tool_telemetry.hpp"
#include "mcp_wire/mcp_socket_path.hpp"
#include "memory/budget.hpp"
#include "memory/coordination_pools.hpp"
#include "memory/manager.hpp"
#include "memory/monitor.hpp"
#include "model_download/progress_events.hpp"
#include "model_providers/provider_lookup.hpp"
#include "project/dirty_timestamps.hpp"
#include "research/web_search_config.hpp"
#include "telemetry/telemetry_consent.hpp"

namespace tolvane::app {
namespace {

constexpr std::string_view TARGET = "studio_lib";

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The memory events go out by name, as the interface listens for them.
memory::ShellHandle memory_shell_handle(const std::shared_ptr<MountedEvents>& events) {
    return [events](std::string_view name, std::string payload) -> TextResult<void> {
        if (!events->sink) return std::unexpected<std::string>("no event sink");
        events->sink->emit(name, std::move(payload));
        return {};
    };
}

template <class Payload>
gpu_coordination::TypedEmitter<Payload> typed_emitter(
    const std::shared_ptr<MountedEvents>& events) {
    return [events](const Payload& payload) -> TextResult<void> {
        if (events->emit(payload)) return {};
        return std::unexpected<std::string>("the wait event has no registered name");
    };
}

}  // namespace

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !utf8::is_valid(value)) return std::nullopt;
    return std::string(value);
}

bool mcp_enabled_from(const std::optional<std::string>& value) {
    return value && (*value == "true" || *value == "1");
}

bool is_hyprland(const std::optional<std::string>& instance_signature,
                 const std::optional<std::string>& current_desktop) {
    if (instance_signature && !instance_signature->empty()) return true;
    if (!current_desktop) return false;
    std::string_view rest = *current_desktop;
    for (;;) {
        const std::size_t colon = rest.find(':');
        if (equals_ascii_case_insensitive(rest.substr(0, colon), "hyprland")) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

FullscreenOutcome apply_first_launch_fullscreen(SetupHost& host) {
    if (auto opt_out = env_text("TOLVANE_NO_AUTO_FULLSCREEN");
        opt_out && (*opt_out == "1" || *opt_out == "true")) {
        return FullscreenOutcome::OptedOut;
    }
    auto signature = env_text("HYPRLAND_INSTANCE_SIGNATURE");
    auto desktop = env_text("XDG_CURRENT_DESKTOP");
    if (!is_hyprland(signature, desktop)) return FullscreenOutcome::NotHyprland;
    if (auto config = paths::app_config_dir()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(*config / paths::WINDOW_STATE_FILE_NAME, error)) {
            log::debug(TARGET, "hyprland detected; deferring to saved window state");
            return FullscreenOutcome::DeferredToSavedState;
        }
    }
    if (!host.has_main_window()) {
        log::warn(TARGET, "hyprland detected but no `main` window to fullscreen");
        return FullscreenOutcome::NoMainWindow;
    }
    if (auto done = host.set_main_window_fullscreen(); !done) {
        log::warn(TARGET, "hyprland detected but set_fullscreen failed: {}", done.error());
        return FullscreenOutcome::Failed;
    }
    log::info(TARGET, "hyprland detected; opening fullscreen (first launch)");
    return FullscreenOutcome::Fullscreen;
}

SetupOutcome run_setup_hook(SetupHost& host, TypedCommandRegistry registry) {
    SetupOutcome outcome;
    ManagedState& state = host.state();

    // The project store's steps, before anything (the tool bridge included) can run a command.
    audio::register_paragraph_audio_cleanup();
    local_llm::llm_context::register_context_files_on_settings_save();

    // Read now so that the crash-report client, when it lands, starts with the user's decision.
    outcome.crash_reporting = telemetry::crash_reporting_enabled();

    if (auto registered = infra::register_sqlite_vec(); !registered) {
        log::warn(TARGET, "vector search unavailable: {}", registered.error().display());
    }

    auto events = std::make_shared<MountedEvents>(
        MountedEvents{.registry = registry.events.mount(), .sink = host.events()});
    state.manage(events);
    // The account ranks below the typed events and reaches them through its hook.
    auth::set_auth_event_emitter([events](const auth::AuthEvent& event) -> TextResult<void> {
        if (events->emit(event)) return {};
        return std::unexpected<std::string>("the auth event has no registered name");
    });
    // A ComfyUI render's stages reach the interface through the client's hook.
    imagegen::comfy::set_progress_emitter(
        [events](const imagegen::comfy::ComfyProgress& progress) -> TextResult<void> {
            if (events->emit(progress)) return {};
            return std::unexpected<std::string>("the comfy-progress event has no registered name");
        });
    // The storyboard video export's progress reaches the interface through its hook.
    export_::video::set_progress_emitter(
        [events](const export_::VideoExportProgress& progress) -> TextResult<void> {
            if (events->emit(progress)) return {};
            return std::unexpected<std::string>(
                "the video-export-progress event has no registered name");
        });
    imagegen::figcount::set_download_progress_emitter(
        [events](const imagegen::figcount::FigcountDownloadProgress& progress) -> TextResult<void> {
            if (events->emit(progress)) return {};
            return std::unexpected<std::string>(
                "the figcount-download-progress event has no registered name");
        });
    imagegen::figcount::set_gate_notice_emitter(
        [events](const imagegen::figcount::FigcountGateNotice& notice) -> TextResult<void> {
            if (events->emit(notice)) return {};
            return std::unexpected<std::string>(
                "the figcount-gate-notice event has no registered name");
        });
    // The single-file download's progress goes out by name, as the interface listens for it.
    model_download::set_progress_event_emitter(
        [events](const model_download::ModelDownloadProgress& progress) -> TextResult<void> {
            if (!events->sink) return std::unexpected<std::string>("no event sink");
            events->sink->emit(model_download::MODEL_DOWNLOAD_PROGRESS_EVENT,
                               json::to_text(progress));
            return {};
        });

    // A chat send's events go out by name, as the interface listens for them.
    chat::set_chat_event_sender(
        [events](std::string_view name, std::string payload) -> TextResult<void> {
            if (!events->sink) return std::unexpected<std::string>("no event sink");
            events->sink->emit(name, std::move(payload));
            return {};
        });

    knowledge::set_indexing_progress_emitter(
        [events](const knowledge::IndexingProgress& progress) -> TextResult<void> {
            if (!events->sink) return std::unexpected<std::string>("no event sink");
            events->sink->emit(knowledge::INDEXING_PROGRESS_EVENT, json::to_text(progress));
            return {};
        });
    // A spoken message's progress goes out by name, as the interface listens for it.
    local_tts::speech::set_message_event_sender(
        [events](std::string_view name, std::string payload) -> TextResult<void> {
            if (!events->sink) return std::unexpected<std::string>("no event sink");
            events->sink->emit(name, std::move(payload));
            return {};
        });

    outcome.fullscreen = apply_first_launch_fullscreen(host);

    // An unset address leaves the account's cloud calls unconfigured; nothing else waits on it.
    const std::optional<std::string> api_base_url = env_text(auth::API_BASE_URL_VARIABLE);

    outcome.mcp_enabled = mcp_enabled_from(env_text("STUDIO_MCP_ENABLED"));

    // Every local model is created under this backend and keeps it alive.
    const std::shared_ptr<local_llm::LlamaBackend> llama_backend =
        local_llm::LlamaBackend::acquire();
    state.manage(std::make_shared<local_llm::LlamaBackendHolder>(
        local_llm::LlamaBackendHolder{llama_backend}));

    auto auth_state = std::make_shared<auth::AuthState>(auth::make_auth_config(api_base_url));
    state.manage(auth_state);

    // Only a stored pair starts the background refresh; none and an unreadable file alike
    // mean signed out.
    const auth::AccountPlaces places = auth::application_places();
    if (auto stored = auth::read_stored_tokens(places.app_dir); stored && *stored) {
        auth::spawn_refresh_loop(*auth_state, places);
    }

    // Before any command can start a render, a narration or an export: every
    // row still generating or rendering now, and every unheld export folder,
    // belongs to a process that has ended.
    sweep_interrupted_work(std::chrono::system_clock::now(), paths::app_data_dir());

    outcome.exit_targets.dirty = std::make_shared<project::DirtyTimestamps>();
    state.manage(outcome.exit_targets.dirty);

    // What every generation run reaches. Before
    // the bridge, whose image renders run through it: it holds only references, and GPU
    // admission, registered further down, is looked up when a render starts.
    // Managed before the hook runs; absent only where a test runs the hook without one.
    Runtime* const runtime = state.get<Runtime>();
    std::shared_ptr<imagegen::GenerationServices> services;
    if (runtime) {
        services = std::make_shared<imagegen::GenerationServices>(
            imagegen::GenerationServices{.runtime = *runtime,
                                         .app = state,
                                         .auth = *auth_state,
                                         .places = places,
                                         .clock = system_waitable_clock(),
                                         .render = {}});
        state.manage(services);
    }

    // After AuthState and DirtyTimestamps, which it reads. Its narration is
    // handed in below, once the speech engines' states exist.
    std::shared_ptr<AppBridgeHost> bridge_host;
    if (outcome.mcp_enabled) {
        bridge_host = std::make_shared<AppBridgeHost>(events, outcome.exit_targets.dirty);
        auto crash_reports = mcp_socket::make_crash_report_client(outcome.crash_reporting);
        mcp_socket::BridgeStartOptions options{.socket_path = mcp_wire::mcp_socket_path(),
                                               .app_dir = paths::app_data_dir()};
        if (services) {
            options.shot_image_starter = imagegen::shot_image_starter(*services);
            options.asset_reference_starter = imagegen::asset_reference_starter(*services);
        }
        outcome.exit_targets.bridge = mcp_socket::start_bridge(bridge_host, crash_reports, options);
    }

    // One child process for system speech and native playback, empty at start-up.
    state.manage(std::make_shared<audio::AudioPlaybackState>());

    // "probe:status" goes out by name, as the interface listens for it.
    auto embedding_state = std::make_shared<embedding::EmbeddingState>(
        [events](const embedding::EmbeddingStatus& status) {
            if (events->sink)
                events->sink->emit(embedding::EMBEDDING_STATUS_EVENT, json::to_text(status));
        });
    state.manage(embedding_state);
    // Loading runs on the blocking pool; where a test runs the hook without a
    // runtime, nothing can load.
    std::optional<local_llm::ModelShelf> embedding_shelf;
    if (runtime) {
        embedding_shelf =
            local_llm::ModelShelf{.folder = embedding::embedding_model_dir(paths::app_data_dir()),
                                  .memory = memory::read_system_memory,
                                  .blocking = &runtime->blocking_executor()};
        state.manage(std::make_shared<embedding::EmbeddingLoader>(embedding::EmbeddingLoader{
            .shelf = *embedding_shelf, .load = embedding::llama_model_loader(llama_backend)}));
    }

    // "logit:status" goes out by name, as the interface listens for it.
    auto llm_state =
        std::make_shared<local_llm::LlmState>([events](const local_llm::LlmStatus& status) {
            if (events->sink)
                events->sink->emit(local_llm::LLM_STATUS_EVENT, json::to_text(status));
        });
    state.manage(llm_state);

    outcome.exit_targets.shutdown = std::make_shared<ShutdownState>();
    state.manage(outcome.exit_targets.shutdown);
    llm_state->shutting_down = outcome.exit_targets.shutdown->shutting_down;
    embedding_state->shutting_down = outcome.exit_targets.shutdown->shutting_down;
    // Released at shutdown in this order: the embedding model, then the language model's pipelines.
    outcome.exit_targets.shutdown->engines = {
        {.raise_abort_flags = [embedding_state] { embedding_state->indexing_abort->store(true); },
         .drop_models = [embedding_state] { embedding::release_for_shutdown(*embedding_state); }},
        {.raise_abort_flags =
             [llm_state] {
                 llm_state->chat_abort->store(true);
                 llm_state->generation_stop->store(true);
             },
         .drop_models =
             [llm_state] {
                 const std::lock_guard load(*llm_state->load_lock);
                 local_llm::unload_pipelines(*llm_state);
             }},
    };

    // "zarozav:status" goes out by name, as the interface listens for it.
    auto tts_state =
        std::make_shared<local_tts::TtsState>([events](const local_tts::TtsStatus& status) {
            if (events->sink)
                events->sink->emit(local_tts::TTS_STATUS_EVENT, json::to_text(status));
        });
    state.manage(tts_state);
    // What the engine's start-up and commands read; its load runs on the
    // blocking pool, so without a runtime nothing can load. The shell names no
    // resource folder: the build's development folder serves.
    std::shared_ptr<local_tts::ZarozavHost> tts_host;
    if (runtime) {
        tts_host = std::make_shared<local_tts::ZarozavHost>(
            local_tts::ZarozavHost{.app_dir = paths::app_data_dir(),
                                   .resources = {.resource_dir = std::nullopt,
                                                 .dev_dir = local_tts::development_resources_dir()},
                                   .load = local_tts::zarozav_engine_loader(std::cout),
                                   .blocking = &runtime->blocking_executor(),
                                   .out = &std::cout});
        state.manage(tts_host);
    }
    // The zarozav engine has no abort flag of its own: a synthesis in flight ends first.
    outcome.exit_targets.shutdown->engines.push_back(
        {.raise_abort_flags = [] {},
         .drop_models = [engine = tts_state->engine] { local_tts::drop_engine(*engine); }});
    // "codec:status" goes out by name, as the interface listens for it.
    auto codec_state = std::make_shared<local_tts_codec::CodecTtsState>(
        [events](const local_tts_codec::CodecTtsStatus& status) {
            if (events->sink)
                events->sink->emit(local_tts_codec::CODEC_STATUS_EVENT, json::to_text(status));
        });
    state.manage(codec_state);
    // The codec engine has no abort flag: a generation in flight ends first.
    outcome.exit_targets.shutdown->engines.push_back(
        {.raise_abort_flags = [] {},
         .drop_models = [engine = codec_state->engine] { local_tts_codec::drop_engine(*engine); }});
    auto autocomplete_state = std::make_shared<autocomplete::AutocompleteState>();
    state.manage(autocomplete_state);

    // The engines' unload actions, in the order llm, embedding, tts_codec.
    auto memory_manager = memory::MemoryManager::create();
    memory_manager->register_unload(memory::ServiceId::Llm,
                                    std::make_shared<const std::function<void()>>(
                                        [llm_state] { local_llm::unload_for_memory(*llm_state); }));
    memory_manager->register_unload(
        memory::ServiceId::Embedding,
        std::make_shared<const std::function<void()>>(
            [embedding_state] { embedding::unload_for_memory(*embedding_state); }));
    memory_manager->register_unload(
        memory::ServiceId::TtsCodec,
        std::make_shared<const std::function<void()>>(
            [engine = codec_state->engine, status = codec_state->status] {
                local_tts_codec::codec_unload_action(*engine, *status);
            }));
    memory_manager->set_app_handle(memory_shell_handle(events));
    state.manage(memory_manager);
    // The GPU commands and the pollers read the stored chat providers through this source.
    auto providers =
        std::make_shared<gpu_coordination::ProviderSource>(model_providers::provider_source());
    state.manage(providers);
    // A park's "gpu:waiting" pair goes out as typed events.
    std::shared_ptr<gpu_coordination::WaitEvents> wait_events =
        std::make_shared<gpu_coordination::TypedWaitEvents>(
            typed_emitter<gpu_coordination::GpuWaiting>(events),
            typed_emitter<gpu_coordination::GpuWaitingResolved>(events));
    state.manage<gpu_coordination::WaitEvents>(wait_events);
    // Kept as managed state: the monitor runs for as long as the application does.
    state.manage(memory::start_memory_monitor(memory_shell_handle(events), memory_manager));
    // After the monitor, for as long as the application runs.
    state.manage(start_remote_pollers(memory_manager, *providers));
    // The render run's admission seam, filled once the manager exists.
    state.manage<imagegen::comfy::RenderAdmission>(
        std::make_shared<gpu_coordination::CoordinatedRenderAdmission>(
            gpu_coordination::RenderAdmissionContext{
                .app_dir = paths::app_data_dir(),
                .pools = memory::coordination_pools(memory_manager),
                .events = wait_events}));
    // The web search's address: the stand-in's when the environment names one.
    auto web_search = std::make_shared<research::WebSearchConfig>(
        research::make_web_search_config(env_text(research::WEB_SEARCH_URL_VARIABLE)));
    state.manage(web_search);
    // What a chat send reaches; it needs the runtime's pools.
    if (runtime) {
        state.manage(std::make_shared<chat::ChatServices>(chat::ChatServices{
            .waiting = runtime->waiting_executor(),
            .blocking = runtime->blocking_executor(),
            .auth = *auth_state,
            .places = places,
            .llm = *llm_state,
            .backend = *state.get<local_llm::LlamaBackendHolder>(),
            .memory = *memory_manager,
            .pools = memory::coordination_pools(memory_manager),
            .embedding = *embedding_state,
            .loader = *state.get<embedding::EmbeddingLoader>(),
            .web_search = *web_search,
            .find_provider =
                [](std::string_view id) { return model_providers::find_enabled_provider(id); },
            .total_ram_gb = memory::read_total_ram_gb()}));
    }
    // The engines' start-up tasks, detached. Each only looks for its model
    // files; the first feature that needs a model loads it.
    if (runtime) {
        runtime->spawn([embedding_state, shelf = *embedding_shelf] {
            embedding::init_status(*embedding_state, shelf);
        });
        runtime->spawn([llm_state, blocking = &runtime->blocking_executor()] {
            local_llm::report_startup_llm_status(
                *llm_state, {.folder = local_llm::llm_model_dir(paths::app_data_dir()),
                             .memory = memory::read_system_memory,
                             .blocking = blocking});
        });
    }

    // The zarozav engine's start-up loads the engine at once when its files are there.
    if (tts_host) {
        local_tts::print_progress(std::cout, "init started");
        // It waits for the engine's load, so on a thread of its own.
        runtime->spawn_waiting(
            [tts_state, tts_host] { local_tts::local_tts_init(*tts_state, *tts_host); });
    }

    // The codec engine's start-up only looks for its files; the first
    // generation or the prewarm loads it.
    if (runtime) {
        auto codec_services =
            std::make_shared<local_tts_codec::CodecServices>(local_tts_codec::CodecServices{
                .engine = local_tts_codec::application_engine_calls(),
                .app_dir = paths::app_data_dir(),
                .audio = local_tts_codec::data_audio_places(),
                .async = &runtime->async_executor(),
                .blocking = &runtime->blocking_executor(),
                .memory = memory_manager,
                .print_line = [](std::string_view line) { std::cout << line << std::endl; }});
        state.manage(codec_services);
        (void)local_tts_codec::init(*codec_state, *codec_services);
        auto narration =
            audio::application_narration_state({.zarozav_state = tts_state,
                                                .memory = memory_manager,
                                                .codec_state = codec_state,
                                                .codec_services = codec_services,
                                                .waiting = &runtime->waiting_executor(),
                                                .blocking = &runtime->blocking_executor()});
        state.manage(narration);
        if (bridge_host) bridge_host->set_narration(std::move(narration));
    }

    // Built inside the hook, before the loop runs: the first lookup finds the list loaded.
    // The shell names no resource folder, so the list comes from the source tree's.
    autocomplete::init_autocomplete(
        *autocomplete_state,
        {.resource_dir = std::nullopt, .dev_dir = autocomplete::development_dir()}, std::cout,
        std::cerr);
    return outcome;
}

}  // namespace tolvane::app
