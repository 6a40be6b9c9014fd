/*
 * Runs the application's set-up hook against a fake host and checks what it leaves behind: the
 * states in the host's registry, the events sent to its sink, and the targets handed to exit
 * handling. The host starts with an empty registry, and a test that needs the engines' start-up
 * work puts a Runtime in it before calling the hook, because steps marked WithRuntime are skipped
 * otherwise. Environment variables are set before the hook as well, since they decide where data
 * goes, whether the tool bridge starts and whether fullscreen is asked for. Start-up checks report
 * from other threads, so tests wait for their events up to a deadline. The last tests pin the
 * order of the set-up and exit steps.
 */
#include "app/setup_hook.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <optional>
#include <string>
#include <vector>

#include "app/mounted_events.hpp"
#include "app/setup_steps.hpp"
#include "app/shutdown.hpp"
#include "audio/audio_db.hpp"
#include "audio/playback_state.hpp"
#include "embedding/embedding_state.hpp"
#include "embedding/load_on_demand.hpp"
#include "gpu_coordination/provider_lookup.hpp"
#include "gpu_coordination/wait_events.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/log_pipeline.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "ipc/records/mcp_data_changed.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llm_state.hpp"
#include "local_tts/engine_loading.hpp"
#include "local_tts/resources_dir.hpp"
#include "local_tts/tts_state.hpp"
#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"
#include "memory/manager.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/file_tree.hpp"
#include "project/project_settings.hpp"
#include "project/projects.hpp"
#include "support/captured_stream.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/unix_http_client.hpp"

namespace tolvane::app {
namespace {

using tolvane::testing::CapturedStream;
using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;
using tolvane::testing::write_file;

using Env = std::optional<std::string>;

// The two environment values and the verdict expected from them. An empty optional stands for a
// variable that isn't set, which is different from one set to the empty string.
struct DesktopCase {
    std::string name;
    Env signature;
    Env desktop;
    bool hyprland;
};

class HyprlandDetection : public ::testing::TestWithParam<DesktopCase> {};

// The detection takes its inputs as arguments, so these cases need no change to the process
// environment.
TEST_P(HyprlandDetection, FollowsTheSignatureOrAWholeDesktopPart) {
    EXPECT_EQ(is_hyprland(GetParam().signature, GetParam().desktop), GetParam().hyprland);
}

// An instance signature decides by itself unless it is empty. Otherwise the desktop value is split
// at its colons and a part must match in full, ignoring case: "KDE:HYPRLAND" matches on its second
// part, while "hyprlandX" and "hyprland-custom" only begin with the name and don't.
INSTANTIATE_TEST_SUITE_P(
    Cases, HyprlandDetection,
    ::testing::Values(DesktopCase{"Signature", "abc", std::nullopt, true},
                      DesktopCase{"EmptySignatureAlone", "", std::nullopt, false},
                      DesktopCase{"DesktopMixedCase", std::nullopt, "Hyprland", true},
                      DesktopCase{"DesktopSecondPart", std::nullopt, "KDE:HYPRLAND", true},
                      DesktopCase{"DesktopFirstPart", "", "hyprland:GNOME", true},
                      DesktopCase{"DesktopPrefixOnly", std::nullopt, "hyprlandX", false},
                      DesktopCase{"DesktopSuffixed", std::nullopt, "GNOME:hyprland-custom", false},
                      DesktopCase{"Neither", std::nullopt, "GNOME", false}),
    [](const auto& tested) { return tested.param.name; });

// The memory monitor started by the hook emits from its own thread.
class RecordingSink final : public ipc::EventSink {
public:
    // Copies the name, since the view may not outlive the call, and stores the pair under the lock
    // because the monitor and the start-up checks emit from threads other than the test's.
    void emit(std::string_view name, std::string json_text) override {
        const std::lock_guard guard(m_mutex);
        m_events.emplace_back(std::string(name), std::move(json_text));
    }
    // The names of the events sent so far, the monitor's "memory:snapshot" left out.
    std::vector<std::string> names_besides_snapshots() const {
        const std::lock_guard guard(m_mutex);
        std::vector<std::string> names;
        for (const auto& [name, payload] : m_events) {
            if (name != "memory:snapshot") names.push_back(name);
        }
        return names;
    }

    // Returns copies in the order of sending, so a caller can compare a status sequence while
    // other threads are still emitting.
    std::vector<std::string> payloads_of(std::string_view name) const {
        const std::lock_guard guard(m_mutex);
        std::vector<std::string> payloads;
        for (const auto& [sent, payload] : m_events) {
            if (sent == name) payloads.push_back(payload);
        }
        return payloads;
    }

private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_events;
};

// Stands in for the window shell: it owns the state registry and the sink, and the test sets
// whether a main window exists and whether the fullscreen request fails.
class FakeHost final : public SetupHost {
public:
    ManagedState& state() override { return m_state; }
    std::shared_ptr<ipc::EventSink> events() override { return sink; }
    bool has_main_window() override { return main_window; }
    // Counts the request before deciding on its result, so a refused request is still seen as
    // made.
    TextResult<void> set_main_window_fullscreen() override {
        ++fullscreen_requests;
        if (fullscreen_error) return std::unexpected(*fullscreen_error);
        return {};
    }

    // Shared with what the hook sets up, so a state or thread that keeps the sink can still emit
    // to it after the host has let go.
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    bool main_window = true;
    std::optional<std::string> fullscreen_error;
    int fullscreen_requests = 0;

private:
    // Declared last and so destroyed first: the registry goes before the host's own hold on the
    // sink does.
    ManagedState m_state;
};

// One start-up situation and what should follow from it. The first three optionals are environment
// variables, the next two flags shape the saved window state on disk, and the rest describe the
// host, the outcome and the log.
struct FullscreenCase {
    std::string name;
    Env opt_out;
    Env signature;
    Env desktop;
    bool saved_state_file;    // .window-state.json is a regular file
    bool saved_state_folder;  // a folder of that name instead
    bool main_window;
    Env fullscreen_error;
    FullscreenOutcome outcome;
    std::string log_line;  // empty: nothing logged
};

// Points the configuration folder at an empty temporary one, so a window state saved by a real
// installation can't affect the result. The folder must be declared before the variable, whose
// initialiser reads its path.
class FirstLaunchFullscreen : public ::testing::TestWithParam<FullscreenCase> {
protected:
    TempDir m_config;
    ScopedEnv m_xdg{"XDG_CONFIG_HOME", m_config.path().string()};
};

// Sets up environment, disk and host from the case, makes the decision once under a captured log,
// then checks the outcome, the number of requests and the log together.
TEST_P(FirstLaunchFullscreen, DecidesAndLogsAsTheRuleSays) {
    const FullscreenCase& c = GetParam();
    ScopedEnv opt_out("TOLVANE_NO_AUTO_FULLSCREEN", c.opt_out);
    ScopedEnv signature("HYPRLAND_INSTANCE_SIGNATURE", c.signature);
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
    const auto state_file = m_config / "com.tolvane.studio/.window-state.json";
    if (c.saved_state_file) write_file(state_file, "{}");
    // A folder with the state file's name tells a test for a regular file from a mere test for
    // existence: the FolderIsNoSavedState case still goes fullscreen.
    if (c.saved_state_folder) std::filesystem::create_directories(state_file);

    FakeHost host;
    host.main_window = c.main_window;
    host.fullscreen_error = c.fullscreen_error;
    // Declared before the pipeline that writes to it, so on leaving the test it is destroyed after
    // it.
    CapturedStream console;
    // The level must be debug, because the line about deferring to the saved state is logged at
    // that level and would be filtered out at info. Colour is off so that the expected text isn't
    // split by escape codes.
    auto pipeline = std::make_shared<log::LogPipeline>(
        log::LogFilter::parse("studio_lib=debug").filter, system_clock());
    pipeline->add_console(console.get(), log::Colour::Off);
    log::install_pipeline(pipeline);
    const FullscreenOutcome outcome = apply_first_launch_fullscreen(host);
    // The pipeline is installed for the whole process. Taking it out before the checks keeps later
    // logging away from this test's stream.
    log::install_pipeline(nullptr);

    EXPECT_EQ(outcome, c.outcome);
    // The window is asked only in the two outcomes that get past all the conditions. For the
    // others the count must be 0, so a request made and then reported as skipped would be caught.
    const bool asked =
        c.outcome == FullscreenOutcome::Fullscreen || c.outcome == FullscreenOutcome::Failed;
    EXPECT_EQ(host.fullscreen_requests, asked ? 1 : 0);
    // Silence is checked exactly, so an unexpected message fails the case. A message is searched
    // for within the output, which leaves whatever precedes it on the line, such as a time,
    // unchecked.
    if (c.log_line.empty()) {
        EXPECT_EQ(console.text(), "");
    } else {
        EXPECT_NE(console.text().find(c.log_line), std::string::npos) << console.text();
    }
}

// The rows follow the order of the decision. The opt-out comes before detection, and of the values
// tried only "1" and "true" count: "yes" and the empty string don't. Then come a desktop that
// isn't Hyprland, a saved state, a missing window and a failed request. Each row after the
// opt-outs changes one condition, so a failing name points to the condition that broke.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstLaunchFullscreen,
    ::testing::Values(
        FullscreenCase{"OptedOutByOne", "1", "sig", std::nullopt, false, false, true, std::nullopt,
                       FullscreenOutcome::OptedOut, ""},
        FullscreenCase{"OptedOutByTrue", "true", "sig", std::nullopt, false, false, true,
                       std::nullopt, FullscreenOutcome::OptedOut, ""},
        FullscreenCase{"YesDoesNotOptOut", "yes", "sig", std::nullopt, false, false, true,
                       std::nullopt, FullscreenOutcome::Fullscreen,
                       "[INFO] [studio_lib] hyprland detected; opening fullscreen (first launch)"},
        FullscreenCase{"EmptyDoesNotOptOut", "", std::nullopt, "Hyprland", false, false, true,
                       std::nullopt, FullscreenOutcome::Fullscreen,
                       "hyprland detected; opening fullscreen (first launch)"},
        FullscreenCase{"NotHyprland", std::nullopt, std::nullopt, "GNOME", false, false, true,
                       std::nullopt, FullscreenOutcome::NotHyprland, ""},
        FullscreenCase{"SavedStateWins", std::nullopt, "sig", std::nullopt, true, false, true,
                       std::nullopt, FullscreenOutcome::DeferredToSavedState,
                       "[DEBUG] [studio_lib] hyprland detected; deferring to saved window state"},
        FullscreenCase{"FolderIsNoSavedState", std::nullopt, "sig", std::nullopt, false, true, true,
                       std::nullopt, FullscreenOutcome::Fullscreen,
                       "hyprland detected; opening fullscreen (first launch)"},
        FullscreenCase{"NoMainWindow", std::nullopt, "sig", std::nullopt, false, false, false,
                       std::nullopt, FullscreenOutcome::NoMainWindow,
                       "[WARN] [studio_lib] hyprland detected but no `main` window to fullscreen"},
        FullscreenCase{"RequestFails", std::nullopt, "sig", std::nullopt, false, false, true,
                       "no display", FullscreenOutcome::Failed,
                       "[WARN] [studio_lib] hyprland detected but set_fullscreen failed: "
                       "no display"}),
    [](const auto& tested) { return tested.param.name; });

TEST(SetupHook, RegistersItsStatesAndMountsTheTypedEvents) {
    // The bridge's socket is created under this folder, and a Unix socket's path must fit in about
    // a hundred bytes, 108 on Linux. A long temporary path could make the bridge fail to start.
    TempDir app_dir(testing::TempRoot::Short);
    ScopedEnv xdg("XDG_DATA_HOME", app_dir.path().string());
    ScopedEnv mcp("STUDIO_MCP_ENABLED", "1");
    // Both desktop variables are pinned, so the outcome stays NotHyprland even when the tests are
    // run from a Hyprland session.
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
    ScopedEnv signature("HYPRLAND_INSTANCE_SIGNATURE", std::nullopt);
    auto registry = build_typed_command_registry();
    // Must stop the test on failure, because the registry is dereferenced and moved into the hook
    // below.
    ASSERT_TRUE(registry.has_value());

    FakeHost host;
    SetupOutcome outcome = run_setup_hook(host, std::move(*registry));

    EXPECT_TRUE(outcome.mcp_enabled);
    EXPECT_TRUE(outcome.crash_reporting);  // no consent file: reports stay on
    EXPECT_EQ(outcome.fullscreen, FullscreenOutcome::NotHyprland);
    ASSERT_NE(host.state().get<ShutdownState>(), nullptr);
    EXPECT_FALSE(host.state().get<ShutdownState>()->is_shutting_down());
    // Compares addresses: the exit targets must hold the very objects the commands find in the
    // registry. With a second copy, a flag raised at exit would go unseen by the commands, and
    // timestamps marked by them would never be written.
    EXPECT_EQ(host.state().get<ShutdownState>(), outcome.exit_targets.shutdown.get());
    EXPECT_EQ(host.state().get<project::DirtyTimestamps>(), outcome.exit_targets.dirty.get());
    ASSERT_NE(host.state().get<audio::AudioPlaybackState>(), nullptr);
    EXPECT_FALSE(host.state().get<audio::AudioPlaybackState>()->child.has_value());

    const MountedEvents* events = host.state().get<MountedEvents>();
    ASSERT_NE(events, nullptr);
    EXPECT_TRUE(
        events->emit(ipc::McpDataChanged{.project_id = "p1", .domain = ipc::McpDataDomain::Files}));
    // The whole list is compared, so set-up itself may announce nothing here. That holds because
    // this host has no Runtime: the engines' start-up checks, which send status events, are
    // skipped.
    EXPECT_EQ(host.sink->names_besides_snapshots(), std::vector<std::string>{"mcp-data-changed"});

    // The tool bridge listens on its socket until the exit handling stops it.
    const auto socket = app_dir / "com.tolvane.studio" / "mcp.sock";
    ASSERT_NE(outcome.exit_targets.bridge, nullptr);
    // The path is one the bridge doesn't know. A 404 is still an HTTP answer, which proves that a
    // server is listening on the socket and not just that a file is there.
    EXPECT_EQ(testing::send_once(socket, {"GET", "/nowhere"}).status, 404);
    EXPECT_TRUE(handle_run_event(outcome.exit_targets, shell::RunEvent::Exit));
    // The exit handling must also remove the socket file, not only stop answering on it.
    EXPECT_FALSE(std::filesystem::exists(socket));
}

// What the GPU commands are handed: no stored providers until the provider
// store exists, and a park's events sent under their typed names.
TEST(SetupHook, HandsTheGpuCommandsTheirProvidersAndWaitEvents) {
    TempDir app_dir(testing::TempRoot::Short);
    ScopedEnv xdg("XDG_DATA_HOME", app_dir.path().string());
    ScopedEnv mcp("STUDIO_MCP_ENABLED", std::nullopt);
    auto registry = build_typed_command_registry();
    ASSERT_TRUE(registry.has_value());
    FakeHost host;
    run_setup_hook(host, std::move(*registry));

    const auto* providers = host.state().get<gpu_coordination::ProviderSource>();
    ASSERT_NE(providers, nullptr);
    // The source is a callable that can fail. An empty list must come as a success, so that a user
    // without stored providers isn't shown an error.
    const auto listed = (*providers)();
    ASSERT_TRUE(listed.has_value());
    EXPECT_TRUE(listed->empty());

    auto* waits = host.state().get<gpu_coordination::WaitEvents>();
    ASSERT_NE(waits, nullptr);
    // Sent through the state that the GPU commands use, not through the sink, so the test covers
    // the link from that state to the typed event names. The list below also fixes their order:
    // waiting, then resolved.
    waits->announce(gpu_coordination::GpuWaiting{.pool_host = "gpu-box:11434"});
    waits->resolve(gpu_coordination::GpuWaitingResolved{.pool_host = "gpu-box:11434"});
    EXPECT_EQ(host.sink->names_besides_snapshots(),
              (std::vector<std::string>{"gpu:waiting", "gpu:waiting-resolved"}));
}

TEST(SetupHook, LeavesTheBridgeOffUnlessEnabledExactly) {
    // Near misses of the accepted values: other case, another word for yes, a leading space, and
    // empty. Each gets its own folder and host, so a socket from one value can't be taken for
    // another's.
    for (const char* value : {"TRUE", "yes", "0", " true", ""}) {
        TempDir app_dir(testing::TempRoot::Short);
        ScopedEnv xdg("XDG_DATA_HOME", app_dir.path().string());
        ScopedEnv mcp("STUDIO_MCP_ENABLED", value);
        auto registry = build_typed_command_registry();
        ASSERT_TRUE(registry.has_value());
        FakeHost host;
        SetupOutcome outcome = run_setup_hook(host, std::move(*registry));
        EXPECT_EQ(outcome.exit_targets.bridge, nullptr) << value;
        EXPECT_FALSE(std::filesystem::exists(app_dir / "com.tolvane.studio" / "mcp.sock")) << value;
    }
}

// After set-up the project store's operations carry the steps of the modules
// above it: a settings save writes the context files, a document's deletion
// removes its narration audio.
TEST(SetupHook, GivesTheProjectStoreItsSteps) {
    TempDir app_dir;
    TempDir data_dir;
    ScopedEnv xdg("XDG_DATA_HOME", app_dir.path().string());
    // Projects go to a folder of their own, apart from the application's data folder, so the test
    // reads and deletes only files it made.
    ScopedEnv data("TOLVANE_DATA_DIR", data_dir.path().string());
    auto registry = build_typed_command_registry();
    ASSERT_TRUE(registry.has_value());
    FakeHost host;
    (void)run_setup_hook(host, std::move(*registry));

    auto made = project::create_project("Novel", "u1");
    ASSERT_TRUE(made) << made.error().message;
    // Saves settings with nothing but the project id. The context file must appear even so, since
    // the step follows the save and not any particular field. The call isn't given the host, so
    // the step has to have been attached to the store during set-up.
    ASSERT_TRUE(project::save_project_settings({.project_id = made->id}));
    EXPECT_TRUE(
        std::filesystem::exists(paths::project_studio_dir(made->id) / "llm_chat_context.md"));

    // The narration needs both halves: the audio file on disk and, below, the row that ties it to
    // one.md. The deletion starts from a document's name, and only the row leads from there to
    // p_a1.wav.
    write_file(paths::project_audio_file_path(made->id, "p_a1.wav"), "RIFF");
    {
        // The block closes the database before the document is deleted, so this connection can't
        // stand in the way of the clean-up's own access.
        auto db = audio::open_audio_db(made->id);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execute(
            "INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, "
            "audio_file_path, created_at, updated_at) VALUES ('a1', ?1, 'one.md', 'p', 'h', "
            "'p_a1.wav', 't', 't')",
            made->id));
    }
    write_file(paths::project_dir(made->id) / "one.md", "text");
    ASSERT_TRUE(project::files::delete_tree_node(made->id, "one.md"));
    // Only the document was deleted by name. The audio file's absence shows that the clean-up step
    // ran and found it through the row.
    EXPECT_FALSE(std::filesystem::exists(paths::project_audio_file_path(made->id, "p_a1.wav")));
}

// The local language and embedding models: the backend and their states
// registered, each start-up check announcing what it found, the memory
// manager's unloads storing "downloaded" without an event, and the shutdown
// releasing both.
TEST(SetupHook, GivesTheLocalModelsTheirBackendStatesStartUpChecksAndUnloads) {
    TempDir app_dir(testing::TempRoot::Short);
    ScopedEnv xdg("XDG_DATA_HOME", app_dir.path().string());
    ScopedEnv mcp("STUDIO_MCP_ENABLED", std::nullopt);
    auto registry = build_typed_command_registry();
    ASSERT_TRUE(registry.has_value());
    FakeHost host;
    // Must be in the registry before the hook runs. Without it the embedding loader and both
    // start-up checks are skipped, and the wait below would run to its deadline.
    host.state().manage(std::make_shared<Runtime>(RuntimeOptions{1, 1}));
    (void)run_setup_hook(host, std::move(*registry));

    ASSERT_NE(host.state().get<local_llm::LlamaBackendHolder>(), nullptr);
    EXPECT_NE(host.state().get<local_llm::LlamaBackendHolder>()->backend, nullptr);
    local_llm::LlmState* llm = host.state().get<local_llm::LlmState>();
    ASSERT_NE(llm, nullptr);

    embedding::EmbeddingState* embedder = host.state().get<embedding::EmbeddingState>();
    ASSERT_NE(embedder, nullptr);
    EXPECT_NE(host.state().get<embedding::EmbeddingLoader>(), nullptr);

    // The sequence for a machine without model files: the check announces itself, finds nothing
    // and returns to idle.
    const std::vector<std::string> found = {R"({"status":"checking"})", R"({"status":"idle"})"};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The two checks run on the pools and finish in no fixed order, so the loop waits until both
    // have sent two events. The deadline only ends a run that is stuck; the comparisons below then
    // fail and print what did arrive.
    while ((host.sink->payloads_of("logit:status").size() < found.size() ||
            host.sink->payloads_of("probe:status").size() < found.size()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(host.sink->payloads_of("logit:status"), found);
    EXPECT_EQ(host.sink->payloads_of("probe:status"), found);

    memory::MemoryManager* manager = host.state().get<memory::MemoryManager>();
    ASSERT_NE(manager, nullptr);
    // Asked first so that a missing registration fails with its own message, before the unload
    // whose effect is checked next.
    ASSERT_TRUE(manager->has_unload_action(memory::ServiceId::Llm));
    manager->unload(memory::ServiceId::Llm);
    // The new status can only be seen by reading the state. The events are still the two from the
    // start-up check, so the unload stored its status without announcing it. It stores
    // "downloaded" although no model was loaded.
    EXPECT_EQ(json::to_text(llm->status->get()), R"({"status":"downloaded"})");
    EXPECT_EQ(host.sink->payloads_of("logit:status"), found);
    ASSERT_TRUE(manager->has_unload_action(memory::ServiceId::Embedding));
    manager->unload(memory::ServiceId::Embedding);
    EXPECT_EQ(json::to_text(embedder->status->get()), R"({"status":"downloaded"})");
    EXPECT_EQ(host.sink->payloads_of("probe:status"), found);

    ShutdownState* shutdown = host.state().get<ShutdownState>();
    ASSERT_NE(shutdown, nullptr);
    EXPECT_EQ(embedder->shutting_down, shutdown->shutting_down);
    // Goes through the shared shutdown state and not the engines. Both abort flags go up because
    // each engine's shutdown release was attached to that state during set-up.
    shutdown_prepare(*shutdown);
    EXPECT_TRUE(embedder->indexing_abort->load());
    EXPECT_TRUE(llm->chat_abort->load());
}

// The codec engine: its state and services registered, the start-up check
// announced on "codec:status", and the memory manager's unload of tts_codec
// storing idle without an event.
TEST(SetupHook, GivesTheCodecEngineItsStateAndUnload) {
    TempDir app_dir(testing::TempRoot::Short);
    ScopedEnv xdg("XDG_DATA_HOME", app_dir.path().string());
    ScopedEnv mcp("STUDIO_MCP_ENABLED", std::nullopt);
    auto registry = build_typed_command_registry();
    ASSERT_TRUE(registry.has_value());
    FakeHost host;
    // Given before the hook, because the codec's services and its start-up check are a step that
    // needs a runtime.
    host.state().manage(std::make_shared<Runtime>(RuntimeOptions{1, 1}));
    (void)run_setup_hook(host, std::move(*registry));

    auto* codec = host.state().get<local_tts_codec::CodecTtsState>();
    ASSERT_NE(codec, nullptr);
    EXPECT_NE(host.state().get<local_tts_codec::CodecServices>(), nullptr);
    // The start-up check finds no model files.
    const std::vector<std::string> found = {R"({"status":"checking"})", R"({"status":"idle"})"};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (host.sink->payloads_of("codec:status").size() < found.size() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(host.sink->payloads_of("codec:status"), found);

    // Moves the engine to a status other than idle. The start-up check has already left it idle,
    // so without this an unload that did nothing would pass the check below. Announcing it also
    // proves that the status is wired to the sink.
    codec->status->set(local_tts_codec::Generating{}, Announce::Yes);
    const auto announced = host.sink->payloads_of("codec:status");
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_EQ(announced.back(), R"({"status":"generating"})");

    memory::MemoryManager* manager = host.state().get<memory::MemoryManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->has_unload_action(memory::ServiceId::TtsCodec));
    manager->unload(memory::ServiceId::TtsCodec);
    EXPECT_EQ(json::to_text(codec->status->get()), R"({"status":"idle"})");
    // Compares with the list taken before the unload: still three events, none of them for the
    // return to idle.
    EXPECT_EQ(host.sink->payloads_of("codec:status"), announced);
}

// The zarozav engine: its state and host registered, the start-up task
// announcing what it found (with every file there, the real load's verdict),
// and no unload action for the memory manager.
TEST(SetupHook, GivesTheZarozavEngineItsStateHostAndStartUp) {
    // The first pass finds no files and stops at idle. The second finds all of them and goes on to
    // a real load, which fails on the fake model.
    for (const bool files_present : {false, true}) {
        TempDir app_dir(testing::TempRoot::Short);
        ScopedEnv xdg("XDG_DATA_HOME", app_dir.path().string());
        ScopedEnv mcp("STUDIO_MCP_ENABLED", std::nullopt);
        if (files_present) {
            // The path follows from the data folder variable set above, so it must be worked out
            // after that. The files must also be there before the hook runs, since the start-up
            // task looks for them at once.
            const auto model_dir = paths::app_data_dir() / "ckpt" / "zarozav";
            write_file(model_dir / "zarozav-v1.0-q8.onnx", "not a model");
            // All 28 voices are written, because the load is only tried when every file is there.
            // Empty files are enough for that check.
            for (const std::string_view voice :
                 {"af_alloy",  "af_aoede", "af_bella",  "af_heart", "af_jessica",  "af_kore",
                  "af_nicole", "af_nova",  "af_river",  "af_sarah", "af_sky",      "am_adam",
                  "am_echo",   "am_eric",  "am_fenrir", "am_liam",  "am_michael",  "am_onyx",
                  "am_puck",   "am_santa", "bf_alice",  "bf_emma",  "bf_isabella", "bf_lily",
                  "bm_daniel", "bm_fable", "bm_george", "bm_lewis"}) {
                write_file(model_dir / "voices" / (std::string(voice) + ".bin"), "");
            }
        }
        auto registry = build_typed_command_registry();
        ASSERT_TRUE(registry.has_value());
        FakeHost host;
        host.state().manage(std::make_shared<Runtime>(RuntimeOptions{1, 1}));
        (void)run_setup_hook(host, std::move(*registry));

        local_tts::TtsState* tts = host.state().get<local_tts::TtsState>();
        ASSERT_NE(tts, nullptr);
        const local_tts::ZarozavHost* tts_host = host.state().get<local_tts::ZarozavHost>();
        ASSERT_NE(tts_host, nullptr);
        EXPECT_EQ(tts_host->app_dir, paths::app_data_dir());
        EXPECT_EQ(tts_host->resources.dev_dir, local_tts::development_resources_dir());

        // Without files the events are checking and idle, so 2. With them they are checking,
        // loading and the error, so 3.
        const std::size_t expected = files_present ? 3 : 2;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (host.sink->payloads_of("zarozav:status").size() < expected &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        const std::vector<std::string> seen = host.sink->payloads_of("zarozav:status");
        // Stops the test on a wrong count, since the lines below index into the list.
        ASSERT_EQ(seen.size(), expected) << ::testing::PrintToString(seen);
        EXPECT_EQ(seen[0], R"({"status":"checking"})");
        if (files_present) {
            EXPECT_EQ(seen[1], R"({"status":"loading"})");
            // The resources were found: the model file itself is what the load refused.
            EXPECT_TRUE(seen[2].starts_with(R"({"status":"error","message":")")) << seen[2];
            // An error about missing resources would also begin as the line above expects, so it
            // is ruled out by its text.
            EXPECT_EQ(seen[2].find("TTS resources not found"), std::string::npos) << seen[2];
        } else {
            EXPECT_EQ(seen[1], R"({"status":"idle"})");
        }
        // Holds in both passes: a failed load must leave no half-built engine behind.
        EXPECT_EQ(tts->engine->engine, nullptr);
        memory::MemoryManager* manager = host.state().get<memory::MemoryManager>();
        ASSERT_NE(manager, nullptr);
        EXPECT_FALSE(manager->has_unload_action(memory::ServiceId::TtsZarozav));
    }
}

// Works on any range whose elements have a name, here the exit steps and the shutdown's engines.
// The views point at the steps' own names, so the result must not outlive the text behind them.
template <class Steps>
std::vector<std::string_view> names_of(const Steps& steps) {
    std::vector<std::string_view> names;
    for (const auto& step : steps) names.push_back(step.name);
    return names;
}

// The modules' steps run in this order: each reads what earlier ones
// registered (the bridge the account and the timestamps, the memory manager
// the engines' states, the narration the codec's services), and the typed
// events are mounted before any module's hook can emit.
// Those on the runtime's pools are left out where the hook runs without one.
TEST(SetupSteps, RunInTheirOrderThoseOnThePoolsOnlyWithARuntime) {
    using enum StepRuns;
    // The full table, with the condition each step runs under. Adding, moving or renaming a step
    // means changing this list too. An entry marked WithRuntime is skipped on a host without a
    // runtime, so a step marked Always can't count on what such an entry registers.
    const std::vector<std::pair<std::string_view, StepRuns>> expected = {
        {"audio: paragraph audio clean-up", Always},
        {"local_llm: context files on settings save", Always},
        {"telemetry: crash-report consent", Always},
        {"infra: sqlite-vec", Always},
        {"app: typed events", Always},
        {"auth: events", Always},
        {"comfy_render: progress events", Always},
        {"export_video: progress events", Always},
        {"imagegen_figcount: download progress events", Always},
        {"imagegen_figcount: gate notice events", Always},
        {"project: document file events", Always},
        {"model_download: progress events", Always},
        {"chat: events", Always},
        {"knowledge: indexing progress events", Always},
        {"local_tts_speech: message events", Always},
        {"app: first-launch fullscreen", Always},
        {"mcp_socket: switch", Always},
        {"local_llm: llama backend", Always},
        {"auth: account and token refresh", Always},
        {"app: interrupted work sweep", Always},
        {"project: dirty timestamps", Always},
        {"imagegen: generation services", WithRuntime},
        {"mcp_socket: tool bridge", Always},
        {"audio: playback", Always},
        {"embedding: state", Always},
        {"embedding: loader", WithRuntime},
        {"local_llm: state", Always},
        {"app: shutdown state", Always},
        {"embedding: shutdown release", Always},
        {"local_llm: shutdown release", Always},
        {"local_tts: state", Always},
        {"local_tts: zarozav host", WithRuntime},
        {"local_tts: shutdown release", Always},
        {"local_tts_codec: state", Always},
        {"local_tts_codec: shutdown release", Always},
        {"autocomplete: state", Always},
        {"memory: manager", Always},
        {"local_llm: memory unload", Always},
        {"embedding: memory unload", Always},
        {"local_tts_codec: memory unload", Always},
        {"memory: events and managed state", Always},
        {"gpu_coordination: chat providers", Always},
        {"gpu_coordination: wait events", Always},
        {"memory: monitor", Always},
        {"gpu_coordination: remote pollers", Always},
        {"gpu_coordination: render admission", Always},
        {"research: web search", Always},
        {"chat: services", WithRuntime},
        {"embedding: start-up check", WithRuntime},
        {"local_llm: start-up check", WithRuntime},
        {"local_tts: zarozav start-up", WithRuntime},
        {"local_tts_codec: services and start-up check", WithRuntime},
        {"audio_narration: narration state", WithRuntime},
        {"autocomplete: word list", Always},
    };
    std::vector<std::pair<std::string_view, StepRuns>> steps;
    for (const SetupStep& step : setup_steps()) steps.emplace_back(step.name, step.runs);
    // Comparing the pairs in one go catches a wrong order, a wrong condition and a missing or
    // extra step alike.
    EXPECT_EQ(steps, expected);
}

// At exit the bridge stops before the timestamps are written and the engines
// go last, in the order the set-up gave them: every engine's flags, then
// every engine's models.
TEST(SetupSteps, ShutDownInTheirOrder) {
    TempDir app_dir(testing::TempRoot::Short);
    ScopedEnv xdg("XDG_DATA_HOME", app_dir.path().string());
    // With the bridge enabled the exit targets hold a running one, so the exit at the end has
    // every kind of work to do.
    ScopedEnv mcp("STUDIO_MCP_ENABLED", "1");
    auto registry = build_typed_command_registry();
    ASSERT_TRUE(registry.has_value());
    FakeHost host;
    host.state().manage(std::make_shared<Runtime>(RuntimeOptions{1, 1}));
    SetupOutcome outcome = run_setup_hook(host, std::move(*registry));

    // Lists the steps without running them, so the order can be checked while everything is still
    // alive.
    EXPECT_EQ(names_of(exit_steps(outcome.exit_targets)),
              (std::vector<std::string_view>{
                  "mcp_socket: stop the tool bridge",
                  "project: write the pending timestamps",
                  "app: shutting-down flag and the engines' release",
              }));
    // The engines' order comes from their shutdown release steps: each adds its engine to the
    // shutdown state as it runs. Moving one of those steps in the set-up table changes this list
    // as well.
    EXPECT_EQ(
        names_of(outcome.exit_targets.shutdown->engines),
        (std::vector<std::string_view>{"embedding", "local_llm", "local_tts", "local_tts_codec"}));
    // Runs the exit for real at the end, so that the bridge and the engines are shut down before
    // the host and its runtime are destroyed.
    EXPECT_TRUE(handle_run_event(outcome.exit_targets, shell::RunEvent::Exit));
}

}  // namespace
}  // namespace tolvane::app
