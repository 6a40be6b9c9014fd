#pragma once
// The seam between the shell's command channel and the application's command
// dispatcher. The shell hands every application command (a name without the
// "plugin:" prefix) that the interface invokes to one CommandHandler.
//
// Protocol:
// - handle() is called on the main thread with the command name and its
//   arguments (CallArguments below), which it reads on the thread that runs
//   the command.
// - It returns false when no command has that name, leaving `arguments` as
//   they came; the shell then answers the call itself, with the message's own
//   refusal or "command <name> not found", and `reply` must not be called.
// - It returns true when it took the call; the call is then answered through
//   `reply`, from any thread, now or later: a value holds the result as JSON
//   text ("null" for none), an error the plain message the interface rejects
//   with and, when it has one, the error's kind. Only the first answer
//   counts. A call whose every copy of `reply` is dropped unanswered, or whose
//   handle() throws, is answered by the shell with an error, so every call
//   gets exactly one answer.
// - call_arriving() is called on the main thread when a call begins to
//   arrive (a long message's first piece, a short message whole); the passage
//   it gives travels with the call (CallArguments::place) and ends once the
//   handler has put the call's work in its place in the order it keeps, so
//   work that starts meanwhile elsewhere comes after it. A call that is never
//   handed over (a page gone mid-way, a facility command) ends it as it goes.

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "infra/passage_gate.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::shell {

// A facility's own answer: its result, or its text (which has no kind).
using CommandOutcome = TextResult<std::string>;
// What a call is answered with: its result, or its rejection.
using CommandReply = std::expected<std::string, Rejection>;
using ReplyCallback = std::function<void(CommandReply)>;

// Turns the page's whole message, in place, into its arguments' JSON text; the
// error is the message's refusal, which answers the call. Any thread.
using ArgumentsReader = TextResult<void> (*)(std::string& message);

// A call's arguments as they came: `text` is the arguments' JSON text or,
// while `read` is set, the page's whole message still to be read with it.
// Reading is left to where the command runs, so that a large message is not
// read on the main thread unless its command runs there.
struct CallArguments {
    std::string text;
    ArgumentsReader read = nullptr;
    // The call's passage from its arrival to its place (CommandHandler::call_arriving).
    PassageGate::Passage place;

    // Reads the message if it is still unread; afterwards `text` is the
    // arguments' text, unless the message was refused.
    TextResult<void> read_in_place() {
        if (read == nullptr) return {};
        return std::exchange(read, nullptr)(text);
    }
};

class CommandHandler {
public:
    virtual ~CommandHandler() = default;
    virtual bool handle(std::string_view name, CallArguments& arguments, ReplyCallback reply) = 0;
    // A handler that keeps no order gives an empty passage.
    virtual PassageGate::Passage call_arriving() { return {}; }
};

}  // namespace tolvane::shell
