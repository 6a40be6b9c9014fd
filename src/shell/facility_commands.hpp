#pragma once
// The shell facilities the interface may call that this build carries: the
// window's title, size and state, the application's name, version and
// identifier, events, opening URLs and revealing files, the clipboard,
// dialogs, the saved window state, restarting and the update check. Every
// other allowed facility command is answered as not found.
//
// Threads: main thread (the command channel calls it); `reply` may be
// answered later, on the main thread (clipboard reads, dialogs, reveal) or
// from another thread (the update check).

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "shell/command_handler.hpp"

namespace tolvane::shell {

class Application;
class CommandChannel;
class Window;

// False when the command is not available here; `reply` is then unused.
bool run_facility_command(Application& app, Window& window, CommandChannel& channel,
                          std::string_view command, const nlohmann::json& args,
                          ReplyCallback reply);

// Event names: letters, digits, "-", "/", ":" and "_", not empty.
bool is_valid_event_name(std::string_view name);

}  // namespace tolvane::shell
