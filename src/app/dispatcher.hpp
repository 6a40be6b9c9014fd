#pragma once
// The command dispatcher: finds a command by its exact name and moves the
// request into the command's wrapper. Synchronous commands run inside
// dispatch() on the calling (event-loop) thread; asynchronous ones are handed
// to the runtime's async pool at once and decode, run and reply there.
//
// Every request gets exactly one reply:
// - a routed command answers through its wrapper (a body that throws is
//   answered with an error text);
// - a command of the catalogue whose subsystem is not built yet is refused
//   with "command `{name}` is not available yet: the {owner} subsystem is not
//   built";
// - a name that selects no command answers false and is rejected with
//   "command {name} not found".
//
// Threads: dispatch() may be called from any thread; the shell calls it on the
// event-loop thread.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_request.hpp"
#include "app/managed_state.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/shapes.hpp"

namespace tolvane::ipc {
class TypeRegistry;
}

namespace tolvane {
class Runtime;
}

namespace tolvane::app {

using WrapperFn = void (*)(CommandRequest&, std::span<const std::string_view>, const ManagedState&);
// The shapes of the decoded parameters, for checking a route against the catalogue.
using ArgumentShapesFn = std::vector<ipc::Shape> (*)(ipc::TypeRegistry&);

// One routed command: its wrapper and the body's parameter names in order.
struct Route {
    std::string_view name;
    ipc::Mode mode;
    std::span<const std::string_view> parameters;
    WrapperFn wrapper;
    ArgumentShapesFn argument_shapes;
};

// Every command whose body exists in this build.
std::span<const Route> routes();

class Dispatcher {
public:
    Dispatcher(const ManagedState& state, Runtime& runtime) : m_state(state), m_runtime(runtime) {}

    // True when the name selected a command of the catalogue.
    bool dispatch(CommandRequest request);

private:
    const ManagedState& m_state;
    Runtime& m_runtime;
};

}  // namespace tolvane::app
