// tolvane-bridge-host: the tool bridge without a window, for the sidecar's
// end-to-end tests. It serves the real routes over the real stores of a data
// directory, prints the socket path as its first line, then one line per
// change notification ("mcp-data-changed <json>"), and ends when its standard
// input closes or it gets SIGTERM or SIGINT.
//
//   tolvane-bridge-host [--data-dir DIR] [--socket PATH] [--user-id ID | --signed-out]
//                       [--speech-stand-in] [--cloud-images] [--comfyui URL]
//
// Without --data-dir a temporary folder is made and removed at the end. The
// socket defaults to DIR/run/mcp.sock; the account's tokens live in DIR/app
// (signed in as "bridge-host-user" unless told otherwise); the speech route
// writes in the application's cache folder (XDG_CACHE_HOME). Without a
// speech engine syntheses answer 503 and narration runs fail;
// --speech-stand-in gives it a ready engine that speaks every text as
// silence (a tenth of a second a word) and effects that keep the engine's
// WAV as the final file. With --cloud-images the image routes render on a
// cloud stand-in started in the process, signed in with an account of its
// own in place of those tokens. --comfyui URL starts the same image routes and
// saves ComfyUI settings in DIR/app that switch it on at URL, so its renders
// go there on a built-in workflow. Log lines go to standard error.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "audio_narration/narration_state.hpp"
#include "auth/auth_events.hpp"
#include "auth/sign_in.hpp"
#include "auth/token_store.hpp"
#include "cloud/cloud_standin.hpp"
#include "comfy_client/settings_store.hpp"
#include "imagegen/bridge_starters.hpp"
#include "imagegen/generation_services.hpp"
#include "infra/json/codec.hpp"
#include "infra/log_setup.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "infra/waitable_clock.hpp"
#include "mcp_socket/bridge_host.hpp"
#include "mcp_socket/bridge_lifecycle.hpp"
#include "mcp_socket/tool_telemetry.hpp"
#include "project/dirty_timestamps.hpp"
#include "wav/wav_writer.hpp"

namespace {

using namespace tolvane;
namespace fs = std::filesystem;

// A speaker of silence: one tenth of a second at 24 kHz for every word.
std::string silence_for(std::string_view text) {
    std::size_t words = 0;
    bool in_word = false;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t';
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    if (words == 0) return {};
    const std::vector<float> samples(words * 2400);
    return wav::encode_wav_pcm16(samples, 24000);
}

std::shared_ptr<audio::NarrationState> speech_stand_in(Executor& blocking) {
    auto narration = std::make_shared<audio::NarrationState>();
    audio::NarrationServices& services = narration->services;
    services.voices_dir = paths::voices_dir();
    services.blocking = &blocking;
    services.clock = &system_clock();
    services.engines.zarozav_ready = [] { return true; };
    services.engines.zarozav_job = [](const audio::ZarozavRequest& request) {
        return TextResult<std::string>(silence_for(request.text));
    };
    services.engines.acquire_codec_slot = [] {
        return TextResult<std::shared_ptr<void>>(std::unexpected("no codec engine in this host"));
    };
    services.engines.codec_job = [](const fs::path&, std::string_view) {
        return TextResult<std::string>(std::unexpected("no codec engine in this host"));
    };
    auto keep = [](const fs::path& input, const fs::path& output) -> TextResult<void> {
        std::error_code error;
        fs::copy_file(input, output, fs::copy_options::overwrite_existing, error);
        if (error) return std::unexpected(error.message());
        return {};
    };
    services.effects.apply_effects = [keep](const fs::path& input, const fs::path& output,
                                            std::string_view) { return keep(input, output); };
    services.effects.normalize_44k = keep;
    return narration;
}

class PrintingHost final : public mcp_socket::BridgeHost {
public:
    explicit PrintingHost(std::shared_ptr<audio::NarrationState> narration)
        : m_narration(std::move(narration)) {}

    TextResult<void> emit_data_changed(const mcp_socket::McpDataChanged& change) override {
        std::lock_guard lock(m_mutex);
        std::printf("mcp-data-changed %s\n", json::to_text(change).c_str());
        std::fflush(stdout);
        return {};
    }
    project::DirtyTimestamps* dirty_timestamps() override { return &m_dirty; }
    bool speech_engine_ready() override { return m_narration != nullptr; }
    audio::NarrationState* narration() override { return m_narration.get(); }

private:
    std::mutex m_mutex;
    project::DirtyTimestamps m_dirty;
    std::shared_ptr<audio::NarrationState> m_narration;
};

struct Options {
    std::optional<fs::path> data_dir;
    std::optional<fs::path> socket;
    std::optional<std::string> user_id = "bridge-host-user";
    bool speech_stand_in = false;
    bool cloud_images = false;
    std::optional<std::string> comfyui;
};

// The cloud stand-in and an account signed in to it, which the image routes'
// starters render through. Declared before the server, so it outlives its runs.
struct CloudImages {
    Runtime runtime{RuntimeOptions{.async_threads = 2, .blocking_threads = 2}};
    ManagedState app;
    std::unique_ptr<standins::StandinServer> cloud;
    std::unique_ptr<auth::AuthState> auth;
    std::unique_ptr<imagegen::GenerationServices> services;
};

std::unique_ptr<CloudImages> start_cloud_images(const fs::path& app_dir) {
    auto images = std::make_unique<CloudImages>();
    auth::set_auth_event_emitter([](const auth::AuthEvent&) -> TextResult<void> { return {}; });
    auto cloud = standins::cloud::start_cloud_standin({});
    if (!cloud) {
        std::fprintf(stderr, "tolvane-bridge-host: %s\n", cloud.error().display().c_str());
        return nullptr;
    }
    images->cloud = std::move(*cloud);
    images->auth =
        std::make_unique<auth::AuthState>(auth::make_auth_config(images->cloud->url("")));
    auto user =
        auth::register_account(*images->auth, "host@example.org", auth::SecretText("pw-12345678"),
                               "Host", true, {app_dir, system_clock()});
    if (!user) {
        std::fprintf(stderr, "tolvane-bridge-host: %s\n", user.error().message.c_str());
        return nullptr;
    }
    images->services = std::make_unique<imagegen::GenerationServices>(
        imagegen::GenerationServices{.runtime = images->runtime,
                                     .app = images->app,
                                     .auth = *images->auth,
                                     .places = {app_dir, system_clock()},
                                     .clock = system_waitable_clock(),
                                     .render = {}});
    return images;
}

[[noreturn]] void usage() {
    std::fputs(
        "usage: tolvane-bridge-host [--data-dir DIR] [--socket PATH] "
        "[--user-id ID | --signed-out] [--speech-stand-in] [--cloud-images] [--comfyui URL]\n",
        stderr);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&] {
            if (i + 1 >= argc) usage();
            return std::string(argv[++i]);
        };
        if (arg == "--data-dir")
            options.data_dir = value();
        else if (arg == "--socket")
            options.socket = value();
        else if (arg == "--user-id")
            options.user_id = value();
        else if (arg == "--signed-out")
            options.user_id.reset();
        else if (arg == "--speech-stand-in")
            options.speech_stand_in = true;
        else if (arg == "--cloud-images")
            options.cloud_images = true;
        else if (arg == "--comfyui")
            options.comfyui = value();
        else
            usage();
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    // A peer that goes away mid-answer must never end the host.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGUSR1);
    // Blocked before any thread starts, so only the wait below receives them.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    bool temporary = false;
    fs::path data_dir;
    if (options.data_dir) {
        data_dir = *options.data_dir;
    } else {
        char pattern[] = "/tmp/tolvane-bridge-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return 1;
        data_dir = pattern;
        temporary = true;
    }
    fs::create_directories(data_dir / "projects");
    ::setenv("TOLVANE_DATA_DIR", data_dir.c_str(), 1);
    const fs::path app_dir = data_dir / "app";
    // Standard output carries the socket path and the notifications only.
    log::setup_logging({.environment = log::LogEnvironment::from_process(),
                        .app_dir = app_dir,
                        .console = stderr});
    if (options.user_id) {
        const auth::AuthTokens tokens{*options.user_id, auth::SecretText("host-access"), 0,
                                      auth::SecretText("host-refresh"), 0};
        if (auto written = auth::write_stored_tokens(tokens, app_dir); !written) {
            std::fprintf(stderr, "tolvane-bridge-host: %s\n", written.error().c_str());
            return 1;
        }
    }

    Runtime runtime({.async_threads = 1, .blocking_threads = 2});
    mcp_socket::BridgeStartOptions start{
        .socket_path = options.socket.value_or(data_dir / "run" / "mcp.sock"), .app_dir = app_dir};
    std::unique_ptr<CloudImages> images;
    if (options.comfyui) {
        auto saved = imagegen::comfy::save_settings(
            app_dir, {.enabled = true, .base_url = *options.comfyui});
        if (!saved) {
            std::fprintf(stderr, "tolvane-bridge-host: %s\n", saved.error().message.c_str());
            return 1;
        }
    }
    if (options.cloud_images || options.comfyui) {
        images = start_cloud_images(app_dir);
        if (!images) return 1;
        start.shot_image_starter = imagegen::shot_image_starter(*images->services);
        start.asset_reference_starter = imagegen::asset_reference_starter(*images->services);
    }
    auto host = std::make_shared<PrintingHost>(
        options.speech_stand_in ? speech_stand_in(runtime.blocking_executor()) : nullptr);
    auto server = mcp_socket::start_bridge(
        host, std::make_shared<mcp_socket::RecordingCrashReportClient>(false), start);
    if (!server) return 1;
    std::printf("%s\n", server->socket_path().c_str());
    std::fflush(stdout);

    std::thread([] {
        char buffer[256];
        while (::read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
        }
        ::kill(::getpid(), SIGUSR1);
    }).detach();
    int received = 0;
    sigwait(&stop_signals, &received);

    mcp_socket::stop_bridge(*server);
    host->dirty_timestamps()->flush_all();
    if (temporary) {
        std::error_code ignored;
        fs::remove_all(data_dir, ignored);
    }
    return 0;
}
