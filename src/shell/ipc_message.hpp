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

// The refusal of a message that is not in any form the page sends.
inline constexpr std::string_view MALFORMED_MESSAGE = "malformed message";

struct IpcMessage {
    std::string command;
    nlohmann::json args;  // an empty object when the message has none
};

TextResult<IpcMessage> read_ipc_message(std::string_view text);

// The command a message in the shim's form calls, {"cmd":"<name>"..., read
// from its head alone: the message may still be refused as a whole, and
// names the same command whenever it is not. nullopt for a message of any
// other form, or a name with an escape. Builds nothing; cost by the name.
std::optional<std::string_view> call_command_name(std::string_view message);

// Reads a call out of the page's whole message, in place: afterwards
// `message` holds the arguments' compact JSON text, which decodes to what
// read_ipc_message gives as `args`; the error is read_ipc_message's refusal.
// The shim's usual message ({"cmd":"<name>","args":<value>} with the
// arguments in a compact writer's form: no white space, keys in any order
// but none twice and none with an escape, integers, strings with any escape)
// is taken in one pass that builds no value; any other is read by
// read_ipc_message and written compact.
// Matches ArgumentsReader (shell/command_handler.hpp).
TextResult<void> read_call_arguments(std::string& message);

}  // namespace tolvane::shell
