// The desktop program with a command handler made to probe the command
// channel from the end-to-end suite: answers from worker threads, events from
// worker threads, bodies that throw, drop, answer twice, refuse with a
// record or fail with a record and no kind, a close request on the main window as the window
// manager's close button makes it, and an answer given just before the main loop's next iteration
// is held.

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/app_context.hpp"
#include "context/frontend_assets.hpp"
#include "shell/application.hpp"
#include "shell/command_handler.hpp"
#include "shell/launch.hpp"
#include "shell/window.hpp"

namespace {

class ProbeCommands final : public tolvane::shell::CommandHandler {
public:
    explicit ProbeCommands(tolvane::shell::Application& app) : m_app(app) {}

    bool handle(std::string_view name, tolvane::shell::CallArguments& arguments,
                tolvane::shell::ReplyCallback reply) override {
        if (name == "echo") {
            reply(read(std::move(arguments)));
        } else if (name == "emit_from_worker") {
            const std::string event = nlohmann::json::parse(read(std::move(arguments)).value())
                                          .at("event")
                                          .get<std::string>();
            m_workers.emplace_back([this, event, reply] {
                m_app.events().emit(event, R"({"thread":"worker"})");
                reply(std::string("null"));
            });
        } else if (name == "answer_beside_held_iteration") {
            // The main loop's next iteration is held for three seconds; an
            // answer given now reaches the page within them.
            g_idle_add_full(G_PRIORITY_DEFAULT, hold_iteration, this, nullptr);
            reply(std::string("null"));
        } else if (name == "held_iteration") {
            reply(nlohmann::json{{"start", m_held_from}, {"end", m_held_until}}.dump());
        } else if (name == "emit_then_answer") {
            // An event emitted before the answer reaches the page before it.
            m_app.events().emit("probe:before-answer", "{}");
            reply(std::string("null"));
        } else if (name == "request_close") {
            // Delivered through GTK's event queue, like a click on the close button.
            gtk_window_close(m_app.window("main")->gtk_window());
            reply(std::string("null"));
        } else if (name == "throw") {
            throw std::runtime_error("the body threw");
        } else if (name == "drop") {
            // The reply goes out of scope unanswered.
        } else if (name == "refuse") {
            reply(std::unexpected(
                tolvane::Rejection::refused("A chat reply is still streaming on gpu-box.",
                                            R"({"poolHost":"gpu-box","retryable":true})")));
        } else if (name == "not_there") {
            tolvane::Rejection missing(
                "Failed to read file: No such file or directory (os error 2)");
            missing.record = std::string(tolvane::Rejection::NO_SUCH_FILE_RECORD);
            reply(std::unexpected(std::move(missing)));
        } else if (name == "answer_twice") {
            reply(std::string("\"first\""));
            reply(std::string("\"second\""));
        } else {
            return false;
        }
        return true;
    }

private:
    static tolvane::TextResult<std::string> read(tolvane::shell::CallArguments arguments) {
        if (auto read = arguments.read_in_place(); !read)
            return std::unexpected(std::move(read).error());
        return std::move(arguments.text);
    }

    static double wall_clock_ms() {
        return std::chrono::duration<double, std::milli>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    static gboolean hold_iteration(gpointer self) {
        auto* probe = static_cast<ProbeCommands*>(self);
        probe->m_held_from = wall_clock_ms();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        probe->m_held_until = wall_clock_ms();
        return G_SOURCE_REMOVE;
    }

    tolvane::shell::Application& m_app;
    double m_held_from = 0;
    double m_held_until = 0;
    std::vector<std::jthread> m_workers;
};

}  // namespace

int main(int argc, char** argv) {
    auto context = tolvane::context::build_app_context(
        tolvane::context::FrontendAssets(tolvane::context::embedded_frontend()));
    if (!context) {
        std::fprintf(stderr, "%s\n", context.error().display().c_str());
        return 1;
    }
    std::unique_ptr<ProbeCommands> commands;
    return tolvane::shell::launch(
        argc, argv,
        tolvane::shell::LaunchOptions{
            .context = std::make_shared<const tolvane::context::AppContext>(std::move(*context)),
            .on_primary = {},
            .make_commands =
                [&](tolvane::shell::Application& app) {
                    commands = std::make_unique<ProbeCommands>(app);
                    return commands.get();
                },
            .on_exit = {},
        });
}
