/*
 * Answers facility commands: run_facility_command splits the command's text into a facility and a
 * name and hands both to the function for that facility. Quick queries and actions return an
 * optional CommandOutcome, which travels up through immediate_command and is replied once at the
 * end; an empty optional means the name is unknown. Updater, clipboard, dialog and reveal commands
 * get the reply callback itself, since their answer may come after the call has returned. A
 * command is therefore either answered through the callback or reported as unknown with false, not
 * both.
 */
#include "shell/facility_commands.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "context/app_context.hpp"
#include "shell/application.hpp"
#include "shell/clipboard_facility.hpp"
#include "shell/command_channel.hpp"
#include "shell/dialog_facility.hpp"
#include "shell/reveal_items.hpp"
#include "shell/system_opener.hpp"
#include "shell/updater.hpp"
#include "shell/window.hpp"
#include "shell/window_state_facility.hpp"

namespace tolvane::shell {
namespace {

using nlohmann::json;

// The outcome carries JSON text, not a bare value: value(nullptr) gives null, the answer of
// commands with nothing to report, and a title comes out with its quotes and escapes.
CommandOutcome value(const json& result) {
    return result.dump();
}
CommandOutcome failure(std::string message) {
    return std::unexpected(std::move(message));
}

// A widget has no GdkWindow until it is realized, so a window not yet shown on screen answers
// false instead of passing null to GDK.
bool window_state_has(Window& window, GdkWindowState flag) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window.gtk_window()));
    return native != nullptr && (gdk_window_get_state(native) & flag) != 0;
}

// Gives nullopt alike for arguments that are not an object, a missing key and a value that is not
// text. The contains() test has to come before args[key], because operator[] on a const json must
// not be given a missing key.
std::optional<std::string> string_arg(const json& args, const char* key) {
    if (!args.is_object() || !args.contains(key) || !args[key].is_string()) return std::nullopt;
    return args[key].get<std::string>();
}

std::optional<CommandOutcome> app_command(const context::AppContext& app, std::string_view name) {
    if (name == "name") return value(app.package.name);
    if (name == "version") return value(app.package.version.to_string());
    if (name == "identifier") return value(app.configuration.identifier);
    // The version built into this program through a macro, separate from the package's version
    // answered above.
    if (name == "shell_version") return value(TOLVANE_VERSION);
    return std::nullopt;
}

// Runs against the GTK window directly. Names it does not know fall through to nullopt, so a new
// command needs its own branch before the last line.
std::optional<CommandOutcome> window_command(Application& app, Window& window,
                                             std::string_view name, const json& args) {
    GtkWindow* gtk = window.gtk_window();
    if (name == "title") return value(gtk_window_get_title(gtk) ? gtk_window_get_title(gtk) : "");
    // The comparison with TRUE turns GTK's integer gboolean into a bool; without it the JSON
    // answer would be 1 or 0 instead of true or false. The same holds for the queries below.
    if (name == "is_maximized") return value(gtk_window_is_maximized(gtk) == TRUE);
    if (name == "is_minimized") return value(window_state_has(window, GDK_WINDOW_STATE_ICONIFIED));
    if (name == "is_fullscreen")
        return value(window_state_has(window, GDK_WINDOW_STATE_FULLSCREEN));
    if (name == "is_focused") return value(gtk_window_is_active(gtk) == TRUE);
    if (name == "is_visible") return value(gtk_widget_is_visible(GTK_WIDGET(gtk)) == TRUE);
    if (name == "is_decorated") return value(gtk_window_get_decorated(gtk) == TRUE);
    if (name == "is_resizable") return value(gtk_window_get_resizable(gtk) == TRUE);
    if (name == "scale_factor") return value(gtk_widget_get_scale_factor(GTK_WIDGET(gtk)));
    if (name == "inner_size") {
        // Physical pixels of the webview's area.
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(gtk));
        // GTK allocations are in logical pixels, so an area of 800 by 600 at scale factor 2 is
        // answered as 1600 by 1200.
        GtkAllocation area{};
        gtk_widget_get_allocation(GTK_WIDGET(window.web_view()), &area);
        return value(json{{"width", area.width * scale}, {"height", area.height * scale}});
    }
    if (name == "set_size") {
        // contains() is false for anything but an object, so arguments such as an array or null
        // are refused here and never indexed.
        if (!args.contains("width") || !args.contains("height") || !args["width"].is_number() ||
            !args["height"].is_number()) {
            return failure("set_size needs a width and a height");
        }
        // Fractions are cut off: a width of 800.9 resizes to 800.
        gtk_window_resize(gtk, args["width"].get<int>(), args["height"].get<int>());
        return value(nullptr);
    }
    if (name == "destroy") {
        // After the answer has gone out.
        std::string label = window.label();
        // Only the label is captured, not the window: by the time the task runs the window may
        // already be gone, and the lookup then finds nothing and does nothing.
        app.dispatcher().post([&app, label] {
            if (Window* target = app.window(label)) target->destroy();
        });
        return value(nullptr);
    }
    return std::nullopt;
}

std::optional<CommandOutcome> event_command(Application& app, CommandChannel& channel,
                                            std::string_view name, const json& args) {
    std::optional<std::string> event = string_arg(args, "event");
    // The name is tested before the event, so an unknown command is reported as unknown and not as
    // having an invalid event name. Past the next check args is surely an object, as string_arg
    // found a text in it.
    if (name != "listen" && name != "unlisten" && name != "emit") return std::nullopt;
    if (!event || !is_valid_event_name(*event)) {
        return failure("invalid event name");
    }
    if (name == "listen" || name == "unlisten") {
        // Both keys carry the same number: the id the page chose when it called listen, which is
        // also what listen answers. A number written as 3.0 is not an integer to the JSON library
        // and is refused.
        const char* key = name == "listen" ? "handler" : "eventId";
        if (!args.contains(key) || !args[key].is_number_integer()) {
            return failure(fmt::format("{} needs a numeric {}", name, key));
        }
        const auto handler = args[key].get<std::int64_t>();
        if (name == "listen") {
            channel.add_listener(*event, handler);
            return value(handler);
        }
        channel.remove_listener(*event, handler);
        return value(nullptr);
    }
    const json payload = args.contains("payload") ? args["payload"] : json(nullptr);
    // The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would throw
    // out of the command instead.
    app.events().emit(*event, payload.dump(-1, ' ', false, json::error_handler_t::replace));
    return value(nullptr);
}

std::optional<CommandOutcome> opener_command(std::string_view name, const json& args) {
    if (name != "open_url") return std::nullopt;
    std::optional<std::string> url = string_arg(args, "url");
    if (!url) return failure("open_url needs a url");
    // The rule is applied before anything reaches the system opener, so a refused address is only
    // quoted back in the error.
    if (!context::opener_allows_url(*url))
        return failure(fmt::format("Not allowed to open url {}", *url));
    if (auto opened = open_with_system(*url); !opened) return failure(opened.error());
    return value(nullptr);
}

std::optional<CommandOutcome> immediate_command(Application& app, Window& window,
                                                CommandChannel& channel, std::string_view facility,
                                                std::string_view name, const json& args) {
    if (facility == "app") return app_command(app.context(), name);
    if (facility == "window") return window_command(app, window, name, args);
    if (facility == "event") return event_command(app, channel, name, args);
    if (facility == "opener") return opener_command(name, args);
    if (facility == "window-state") return window_state_command(app, window, name, args);
    // Only restart is known for this facility; any other name falls through to nullopt.
    if (facility == "process" && name == "restart") {
        app.request_restart();
        return value(nullptr);
    }
    return std::nullopt;
}

// Takes the callback by reference so that returning false leaves it with the caller. Each refusal
// calls it in place; it is moved from only once the arguments have been accepted, and must not be
// used after that.
bool updater_command(Application& app, std::string_view name, const json& args,
                     ReplyCallback& reply) {
    if (name == "download" || name == "install") {
        reply(failure(std::string(INSTALL_REFUSED_MESSAGE)));
        return true;
    }
    if (name != "check" && name != "download_and_install") return false;
    // A missing or null key reads as none; false for a value that is not text.
    const auto text_or_none = [&args](const char* key, std::optional<std::string>& text) {
        // For the key target, {} and {"target":null} leave the text empty and return true, "beta"
        // is stored, and 5 returns false, which makes check answer with an error.
        if (!args.is_object() || !args.contains(key) || args[key].is_null()) return true;
        text = string_arg(args, key);
        return text.has_value();
    };
    // Managed since the updater facility was added.
    std::shared_ptr<Updater> updater = app.state().shared<Updater>();
    if (name == "check") {
        std::optional<std::string> target;
        if (!text_or_none("target", target)) {
            reply(failure("check needs a text target"));
            return true;
        }
        updater->check(std::move(target), std::move(reply));
        return true;
    }

    std::optional<std::string> version = string_arg(args, "version");
    std::optional<std::string> progress_event;
    if (!version) {
        reply(failure("download_and_install needs a version"));
        return true;
    }
    if (!text_or_none("progressEvent", progress_event) ||
        (progress_event && !is_valid_event_name(*progress_event))) {
        reply(failure("invalid event name"));
        return true;
    }
    // Progress events and the answer both take two hops through the main thread, so the page
    // sees every event before the answer; and the install thread touches only the dispatcher,
    // which outlives the managed state that holds the Updater.
    MainThreadDispatcher& dispatcher = app.dispatcher();
    DownloadListener on_event = [&app, &dispatcher,
                                 event_name = progress_event](const DownloadEvent& event) {
        if (!event_name) return;
        // The event is turned into JSON here, on the calling thread, since the reference it came
        // by may no longer be valid when the posted task runs.
        dispatcher.post([&app, event_name, payload = download_event_json(event)]() mutable {
            app.events().emit(*event_name, std::move(payload));
        });
    };
    // The callback is wrapped so that it runs as a posted main-thread task, whichever thread
    // reports the outcome. The task holds its own copy, so it does not depend on this closure
    // living on.
    UpdaterReply answer = [&dispatcher, reply = std::move(reply)](CommandReply outcome) {
        dispatcher.post(
            [reply, outcome = std::move(outcome)]() mutable { reply(std::move(outcome)); });
    };
    updater->download_and_install(std::move(*version), std::move(on_event), std::move(answer));
    return true;
}

}  // namespace

// Compares bytes with fixed ASCII ranges, so the result does not depend on the locale and any byte
// of a non-ASCII character fails: "sync:item/1" passes, "a b" and "é" do not.
bool is_valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '/' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool run_facility_command(Application& app, Window& window, CommandChannel& channel,
                          std::string_view command, const json& args, ReplyCallback reply) {
    // The caller must have checked that the command starts with the prefix: it is cut off by
    // length alone, and a shorter text would be undefined behaviour. What is left, such as
    // event|listen, splits at the first bar into event and listen.
    command.remove_prefix(context::FACILITY_PREFIX.size());
    const std::size_t bar = command.find('|');
    if (bar == std::string_view::npos) return false;
    const std::string_view facility = command.substr(0, bar);
    const std::string_view name = command.substr(bar + 1);
    if (facility == "updater") return updater_command(app, name, args, reply);
    if (facility == "clipboard-manager") return clipboard_command(name, args, reply);
    if (facility == "dialog") return dialog_command(window.gtk_window(), name, args, reply);
    // Handled ahead of immediate_command because it answers through the callback; opener_command
    // knows only open_url.
    if (facility == "opener" && name == "reveal_item_in_dir") {
        reveal_items_in_dir(args, std::move(reply));
        return true;
    }
    std::optional<CommandOutcome> outcome =
        immediate_command(app, window, channel, facility, name, args);
    if (outcome) reply(std::move(*outcome));
    // Moving the outcome out does not empty the optional, so this is still true after a reply.
    return outcome.has_value();
}

}  // namespace tolvane::shell
