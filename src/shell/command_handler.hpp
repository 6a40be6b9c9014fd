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
//   with and, when it has one, the error's kind. Only the first answer
//   counts. A call whose every copy of `reply` is dropped unanswered, or whose
//   handle() throws, is answered by the shell with an error, so every call
//   gets exactly one answer.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::shell {

// A facility's own answer: its result, or its text (which has no kind).
using CommandOutcome = TextResult<std::string>;
// What a call is answered with: its result, or its rejection.
using CommandReply = std::expected<std::string, Rejection>;
using ReplyCallback = std::function<void(CommandReply)>;

class CommandHandler {
public:
    virtual ~CommandHandler() = default;
    virtual bool handle(std::string_view name, std::string args_json, ReplyCallback reply) = 0;
};

}  // namespace tolvane::shell
