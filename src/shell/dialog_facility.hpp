#pragma once
// The dialog facility: "plugin:dialog|..." commands, each a dialog modal to
// the calling window and answered when the user closes it.
//   open     -> the chosen path; with `multiple`, the list of chosen paths;
//               null when cancelled. `directory` chooses folders.
//   save     -> the path to save to, or null when cancelled; the dialog asks
//               before an existing file is chosen.
//   message  -> null (one button: okLabel or "OK")
//   ask      -> true for okLabel or "Yes", false for cancelLabel or "No" or
//               when the dialog is dismissed (Escape)
//   confirm  -> the same with "OK" and "Cancel"
// Arguments: dialog_options.hpp. File dialogs are the desktop's own where a
// portal serves them, else GTK's. Undecodable arguments fail at once with
// their text. Threads: main thread; answered later on the main thread.
// Only the shell's own sources include this header.

#include <gtk/gtk.h>

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "shell/command_handler.hpp"

namespace tolvane::shell {

// False when the facility has no command of that name; `reply` is then unused.
bool dialog_command(GtkWindow* parent, std::string_view name, const nlohmann::json& args,
                    ReplyCallback& reply);

}  // namespace tolvane::shell
