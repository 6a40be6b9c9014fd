#pragma once
// The page's invoke() message, {"cmd": name, "args": value}, as the command
// channel reads it. The text is read strictly: a key given twice anywhere in
// it is refused with the JSON reader's sentence ("duplicate field `projectId`
// at line 1 column 52"), since a parsed value would keep only one of the two
// values and the command would run on it. Any other text that is not such an
// object is refused as "malformed message".
// Threads: any. Shell-internal.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "infra/result.hpp"

namespace tolvane::shell {

struct IpcMessage {
    std::string command;
    nlohmann::json args;  // an empty object when the message has none
};

TextResult<IpcMessage> read_ipc_message(std::string_view text);

// The message as the shim writes it for most calls, {"cmd":"<name>","args":
// <value>} with the arguments already in the compact form the handler is
// given (no white space, keys in ascending order, integers, the short
// escapes only), taken as it stands in one pass that builds no value: the
// command and the arguments' text are views into `text`, and reading it with
// read_ipc_message would give the same command and, written compact, the same
// arguments. nullopt for any other text, valid or not.
struct CompactIpcMessage {
    std::string_view command;
    std::string_view args_json;
};

std::optional<CompactIpcMessage> read_compact_ipc_message(std::string_view text);

}  // namespace tolvane::shell
