#pragma once
// The window-state facility: "plugin:window-state|..." commands.
//   filename                    -> ".window-state.json"
//   save_window_state {flags}   -> null; saves the parts `flags` names of the
//                                  calling window's state into the file
//   restore_state {label, flags} -> null; applies those parts of the saved
//                                  state to the window with that label
// `flags` is the integer of StateFlags bits (window_state.hpp): size 1,
// position 2, maximised 4, visible 8, decorations 16, full-screen 32.
// Errors are plain texts: undecodable arguments, flags beyond 63, no window
// with that label, a file that cannot be read or written.
// Threads: main thread. Only the shell's own sources include this header.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "infra/json/codec.hpp"
#include "shell/command_handler.hpp"

namespace tolvane::shell {

class Application;
class Window;

struct SaveWindowStateArgs {
    std::int64_t flags = 0;
};
BOOST_DESCRIBE_STRUCT(SaveWindowStateArgs, (), (flags))

struct RestoreStateArgs {
    std::string label;
    std::int64_t flags = 0;
};
BOOST_DESCRIBE_STRUCT(RestoreStateArgs, (), (label, flags))

// nullopt when the facility has no command of that name.
std::optional<CommandOutcome> window_state_command(Application& app, Window& window,
                                                   std::string_view name,
                                                   const nlohmann::json& args);

}  // namespace tolvane::shell
