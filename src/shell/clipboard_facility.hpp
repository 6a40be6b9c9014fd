#pragma once
// The clipboard facility: "plugin:clipboard-manager|..." commands on the
// desktop's clipboard (not the primary selection).
//   read_text          -> the clipboard's text; the error NO_CLIPBOARD_TEXT
//                         when it holds none
//   write_text {text}  -> null; the clipboard then holds `text`
// Threads: main thread (GTK's clipboard is main-thread only). A read is
// answered later, once the clipboard's owner has sent the text; `reply` may
// then be answered after the window has gone (the answer is dropped).
// Only the shell's own sources include this header.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "infra/json/codec.hpp"
#include "shell/command_handler.hpp"

namespace tolvane::shell {

inline constexpr std::string_view NO_CLIPBOARD_TEXT = "the clipboard holds no text";

struct WriteTextArgs {
    std::string text;
};
BOOST_DESCRIBE_STRUCT(WriteTextArgs, (), (text))

// False when the facility has no command of that name; `reply` is then unused.
bool clipboard_command(std::string_view name, const nlohmann::json& args, ReplyCallback& reply);

}  // namespace tolvane::shell
