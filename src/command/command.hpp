#pragma once
// One interface command, declared once in the table of the module that
// carries its body: catalogue position, name, mode, documentation, the
// arguments in the body's parameter order, the error road, and the two
// functions made from the body (its catalogue descriptor and its wrapper).
//
// Declarations are constants: `routed<&body>(...)` (command/routed.hpp)
// builds one and refuses, at compile time, a declaration that does not fit
// its body.

#include <cstddef>
#include <string_view>

#include "command/argument.hpp"

namespace tolvane {
class ManagedState;
}

namespace tolvane::command {

struct CommandRequest;
class TypeRegistry;
struct CommandDescriptor;

// Sync: runs on the calling (event-loop) thread. Async: on the async pool.
// Waiting: on a thread of its own (Runtime::spawn_waiting), for a body that
// waits for the network, a child process or another job, so that it holds no
// worker of the async pool while it waits. InOrder: on the async pool, the
// commands of this mode decoded and begun one at a time in the order they were
// sent (a long call from the page in its turn, however many pieces it crosses
// in), for a body that queues its work behind the work sent before it (a
// document's reads and saves); such a body answers with a Deferred, so it
// holds the line only while it decodes and posts. The interface sees Async,
// Waiting and InOrder alike: all answer later.
enum class Mode { Sync, Async, Waiting, InOrder };

// How a body that fails with an AppError answers the interface.
enum class ErrorRoad {
    OwnText,       // the body's own text (TextResult), or a body that cannot fail
    DisplayText,   // the AppError's display text ("Not found: ...")
    UserSentence,  // the kind's user sentence; the display text goes to the log
};

struct Command;
using DescribeFn = CommandDescriptor (*)(const Command&, TypeRegistry&);
using WrapperFn = void (*)(CommandRequest&, const Command&, const ManagedState&);

struct Command {
    std::size_t position = 0;
    std::string_view name;
    Mode mode = Mode::Sync;
    std::string_view documentation;  // each line keeps its leading blank; may be empty
    Arguments arguments;
    ErrorRoad road = ErrorRoad::OwnText;
    DescribeFn describe = nullptr;
    WrapperFn wrapper = nullptr;
};

}  // namespace tolvane::command
