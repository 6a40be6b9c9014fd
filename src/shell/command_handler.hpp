#pragma once
// The seam between the shell's command channel and the application's command
// dispatcher. The shell hands every application command (a name without the
// "plugin:" prefix) that the interface invokes to one CommandHandler.
//
// Protocol:
// - handle() is called on the main thread with the command name and its
//   arguments as one JSON object's text.
// - It returns false when no command has that name; the shell then answers
//   the call itself with "command <name> not found", and `reply` must not be
//   called.
// - It returns true when it took the call; the call is then answered through
//   `reply`, from any thread, now or later: a value holds the result as JSON
//   text ("null" for none), an error the plain message the interface rejects
//   with. Only the first answer counts. A call whose every copy of `reply` is
//   dropped unanswered, or whose handle() throws, is answered by the shell with
//   an error, so every call gets exactly one answer.

#include <functional>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::shell {

using CommandOutcome = TextResult<std::string>;
using ReplyCallback = std::function<void(CommandOutcome)>;

class CommandHandler {
public:
    virtual ~CommandHandler() = default;
    virtual bool handle(std::string_view name, std::string args_json, ReplyCallback reply) = 0;
};

}  // namespace tolvane::shell
