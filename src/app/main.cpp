// tolvane-studio: the desktop application. The single-instance guard, the
// logging set-up and the shell with its main window come up from here.

#include <cstdio>
#include <cstring>

#include "infra/log.hpp"
#include "infra/log_setup.hpp"
#include "infra/paths.hpp"
#include "shell/application.hpp"
#include "shell/command_handler.hpp"
#include "shell/frontend_assets.hpp"
#include "shell/launch.hpp"

namespace {

// The commands the shell answers itself until the dispatcher takes over.
class ShellCommands final : public tolvane::shell::CommandHandler {
public:
    bool handle(std::string_view name, std::string, tolvane::shell::ReplyCallback reply) override {
        if (name != "get_platform") return false;
        reply(std::string("\"linux\""));
        return true;
    }
};

void start_logging() {
    const auto outcome = tolvane::log::setup_logging(tolvane::log::LogSetupOptions{
        .environment = tolvane::log::LogEnvironment::from_process(),
        .app_dir = tolvane::paths::app_data_dir(),
    });
    tolvane::log::info("studio_lib", "studio starting (log_level={}, env=production)",
                       outcome.log_level);
    if (auto ready = tolvane::paths::ensure_base_dirs(); !ready) {
        tolvane::log::error("studio_lib", "{}", ready.error().display());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tolvane-studio %s\n", TOLVANE_VERSION);
        return 0;
    }
    ShellCommands commands;
    return tolvane::shell::launch(
        argc, argv,
        tolvane::shell::LaunchOptions{
            .assets = tolvane::shell::embedded_frontend(),
            .on_primary = start_logging,
            .make_commands = [&](tolvane::shell::Application&) { return &commands; },
            .on_exit = {},
        });
}
